#pragma once

#include <memory>

#include "FormDialog.h"

class Brush;

namespace Ui
{
class BrushViewer;
}

// The form of the brush viewer: the brush's name and size above a scrolled area, and a handler
// that only says it is missing until a subclass provides it.
class BrushViewer : public FormDialog
{
    Q_OBJECT

public:
    explicit BrushViewer(QWidget* parent = nullptr);
    ~BrushViewer() override;

public slots:
    virtual void handleSelectedBrushChanged(const Brush* brush);

protected:
    std::unique_ptr<Ui::BrushViewer> form;
};
