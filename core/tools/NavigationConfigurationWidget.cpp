/*
 * Builds the generated form inside this widget and hands out its two check boxes, which live as
 * long as the widget.
 */
#include "NavigationConfigurationWidget.h"

#include "ui_NavigationConfigurationWidget.h"

NavigationConfigurationWidget::NavigationConfigurationWidget(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Ui::NavigationConfigurationWidget>())
{
    form->setupUi(this);
}

// Defined here because unique_ptr needs the complete form type to delete it.
NavigationConfigurationWidget::~NavigationConfigurationWidget() = default;

QCheckBox* NavigationConfigurationWidget::getPreviewRendererCheckBox() const
{
    return form->previewRendererCheckBox;
}

QCheckBox* NavigationConfigurationWidget::getObjectCoordinateSystemCheckBox() const
{
    return form->objectCoordinateSystemCheckBox;
}
