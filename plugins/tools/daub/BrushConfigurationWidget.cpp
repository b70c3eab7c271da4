/*
 * Wraps a Qt Designer form: setupUi creates the controls, and the getters read their state anew on
 * each call, so nothing is cached and a changed setting counts from the next read. The getters
 * that return controls hand out children of this widget, so their pointers die with it.
 */
#include "BrushConfigurationWidget.h"

#include "ui_BrushConfigurationWidget.h"

BrushConfigurationWidget::BrushConfigurationWidget(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Ui::BrushConfigurationWidget>())
{
    form->setupUi(this);
}

// Defaulted here because unique_ptr needs the complete Ui class to delete it, and the header only
// forward-declares it.
BrushConfigurationWidget::~BrushConfigurationWidget() = default;

bool BrushConfigurationWidget::isOrientationNormal() const
{
    return form->orientationNormalRadioButton->isChecked();
}

bool BrushConfigurationWidget::isTouchingReference() const
{
    return form->touchingReferenceRadioButton->isChecked();
}

float BrushConfigurationWidget::getSpacing() const
{
    // The spin box counts in hundredths of a tool size: 25 gives 0.25.
    return static_cast<float>(form->tilingDiscreteSpinBox->value()) * 0.01f;
}

bool BrushConfigurationWidget::isBrushSampling() const
{
    return form->samplingBrushRadioButton->isChecked();
}

bool BrushConfigurationWidget::isSurfaceSampling() const
{
    return form->samplingSurfaceRadioButton->isChecked();
}

bool BrushConfigurationWidget::isConstantFunctionValue() const
{
    return form->samplingConstantRadioButton->isChecked();
}

bool BrushConfigurationWidget::isCarving() const
{
    return form->displCarvingRadioButton->isChecked();
}

QRadioButton* BrushConfigurationWidget::getOrientationNormalRadioButton() const
{
    return form->orientationNormalRadioButton;
}

QRadioButton* BrushConfigurationWidget::getTouchingSurfaceRadioButton() const
{
    return form->touchingSurfaceRadioButton;
}

QSpinBox* BrushConfigurationWidget::getTilingSpinBox() const
{
    return form->tilingDiscreteSpinBox;
}
