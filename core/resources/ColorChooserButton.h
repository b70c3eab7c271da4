#pragma once

#include <QToolButton>

#include "tessalycore_export.h"

// The two-colour button: the left mouse button asks for the foreground colour, the right one
// for the background colour. It is never pressed or clicked in the usual way.
class TESSALYCORE_EXPORT ColorChooserButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ColorChooserButton(QWidget* parent = nullptr);

signals:
    void chooseFGColor();
    void chooseBGColor();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
