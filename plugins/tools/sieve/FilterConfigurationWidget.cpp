/*
 * Wraps the generated form, whose two spin boxes give the width and height of the filter's image
 * buffer.
 */
#include "FilterConfigurationWidget.h"

#include "ui_FilterConfigurationWidget.h"

FilterConfigurationWidget::FilterConfigurationWidget(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Ui::FilterConfigurationWidget>())
{
    form->setupUi(this);
}

// The form type is complete here, which unique_ptr needs to delete it.
FilterConfigurationWidget::~FilterConfigurationWidget() = default;

QSpinBox* FilterConfigurationWidget::getResolutionXSpinBox() const
{
    return form->resolutionXSpinBox;
}

QSpinBox* FilterConfigurationWidget::getResolutionYSpinBox() const
{
    return form->resolutionYSpinBox;
}

QSize FilterConfigurationWidget::getBufferSize() const
{
    return QSize(form->resolutionXSpinBox->value(), form->resolutionYSpinBox->value());
}
