/*
 * Wraps the generated form and hands out its preview check box.
 */
#include "LightConfigurationWidget.h"

#include "ui_LightConfigurationWidget.h"

LightConfigurationWidget::LightConfigurationWidget(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Ui::LightConfigurationWidget>())
{
    form->setupUi(this);
}

// Defined here because unique_ptr needs the complete form type to delete it.
LightConfigurationWidget::~LightConfigurationWidget() = default;

QCheckBox* LightConfigurationWidget::getPreviewRendererCheckBox() const
{
    return form->previewRendererCheckBox;
}
