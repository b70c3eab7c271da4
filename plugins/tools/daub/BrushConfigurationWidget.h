#pragma once

#include <QWidget>
#include <memory>

class QRadioButton;
class QSpinBox;

namespace Ui
{
class BrushConfigurationWidget;
}

// The brush tool's settings: how the tool sits on the surface, how far apart its stamps are,
// where the new surfels come from and how the position channel moves them.
class BrushConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BrushConfigurationWidget(QWidget* parent = nullptr);
    ~BrushConfigurationWidget() override;

    // The tool normal is the surface normal, not the fixed direction.
    bool isOrientationNormal() const;
    // The touching point is read from the picture as it was before the strokes.
    bool isTouchingReference() const;
    // The distance between stamps, in tool sizes.
    float getSpacing() const;
    bool isBrushSampling() const;
    bool isSurfaceSampling() const;
    bool isConstantFunctionValue() const;
    bool isCarving() const;

    QRadioButton* getOrientationNormalRadioButton() const;
    QRadioButton* getTouchingSurfaceRadioButton() const;
    QSpinBox* getTilingSpinBox() const;

private:
    std::unique_ptr<Ui::BrushConfigurationWidget> form;
};
