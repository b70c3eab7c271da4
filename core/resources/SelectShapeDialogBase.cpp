/*
 * Builds the form and connects both sliders and the three shape buttons to one virtual slot, so a
 * subclass handles each change by overriding it.
 */
#include "SelectShapeDialogBase.h"

#include "FormWarning.h"
#include "ui_SelectShapeDialogBase.h"

SelectShapeDialogBase::SelectShapeDialogBase(QWidget* parent)
    : QDialog(parent), form(std::make_unique<Ui::SelectShapeDialogBase>())
{
    form->setupUi(this);
    using Base = SelectShapeDialogBase;
    connect(form->scaleValueSlider, &QSlider::valueChanged, this, &Base::handleSliderValueChanged);
    connect(form->sizeValueSlider, &QSlider::valueChanged, this, &Base::handleSliderValueChanged);
    for (QRadioButton* button :
         {form->gaussianRadioButton, form->circleRadioButton, form->constRadioButton})
    {
        // toggled also fires when a button is switched off, so one change of shape can run the
        // slot twice.
        connect(button, &QRadioButton::toggled, this, &Base::handleSliderValueChanged);
    }
}

SelectShapeDialogBase::~SelectShapeDialogBase() = default;

void SelectShapeDialogBase::handleSliderValueChanged()
{
    warnNotImplemented("SelectShapeDialogBase", "handleSliderValueChanged");
}
