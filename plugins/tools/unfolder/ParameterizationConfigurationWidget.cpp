/*
 * Builds a settings page from its generated form and fixes its size at 240 × 120, without
 * connecting any controls.
 */
#include "ParameterizationConfigurationWidget.h"

#include "ui_ParameterizationConfigurationWidget.h"

ParameterizationConfigurationWidget::ParameterizationConfigurationWidget(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Ui::ParameterizationConfigurationWidget>())
{
    form->setupUi(this);
    setFixedSize(240, 120);
}

ParameterizationConfigurationWidget::~ParameterizationConfigurationWidget() = default;
