/*
 * Builds the settings page from its Qt Designer form and hands out the input widgets, so that the
 * caller fills and reads them; the page itself stores no settings.
 */
#include "SplatterConfigurationWidget.h"

#include "ui_SplatterConfigurationWidget.h"

SplatterConfigurationWidget::SplatterConfigurationWidget(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Ui::SplatterConfigurationWidget>())
{
    form->setupUi(this);
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// declares that type.
SplatterConfigurationWidget::~SplatterConfigurationWidget() = default;

QLineEdit* SplatterConfigurationWidget::getCutOffRadiusLineEdit() const
{
    return form->cutOffRadiusLineEdit;
}

QCheckBox* SplatterConfigurationWidget::getTwoSidedNormalsCheckBox() const
{
    return form->twoSidedNormalsCheckBox;
}

QCheckBox* SplatterConfigurationWidget::getShadowsCheckBox() const
{
    return form->shadowsCheckBox;
}

QSpinBox* SplatterConfigurationWidget::getThreadsSpinBox() const
{
    return form->threadsSpinBox;
}
