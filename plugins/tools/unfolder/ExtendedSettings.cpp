/*
 * Wraps the generated form and hands out its line edits, leaving their text for the caller to
 * interpret.
 */
#include "ExtendedSettings.h"

#include "ui_ExtendedSettings.h"

ExtendedSettings::ExtendedSettings(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Ui::ExtendedSettings>())
{
    form->setupUi(this);
    // Comes after setupUi() so that these constants override size limits set by the form.
    setFixedSize(formWidth, formHeight);
}

ExtendedSettings::~ExtendedSettings() = default;

QLineEdit* ExtendedSettings::getClusterSizeLineEdit() const
{
    return form->clusterSizeLineEdit;
}

QLineEdit* ExtendedSettings::getNumberOfLevelsLineEdit() const
{
    return form->numberOfLevelsLineEdit;
}

QLineEdit* ExtendedSettings::getPrecisionLineEdit() const
{
    return form->precisionLineEdit;
}

QLineEdit* ExtendedSettings::getCoverageThresholdLineEdit() const
{
    return form->coverageThresholdLineEdit;
}
