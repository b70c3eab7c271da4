#pragma once

#include <QScrollArea>

#include "tessalycore_export.h"

// The scrolled area of the brush viewer; a plain scroll area under its own name.
class TESSALYCORE_EXPORT BrushScrollView : public QScrollArea
{
    Q_OBJECT

public:
    explicit BrushScrollView(QWidget* parent = nullptr, const char* name = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags());
};
