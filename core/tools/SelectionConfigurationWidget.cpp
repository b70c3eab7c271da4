/*
 * Builds the settings form from its Ui class and hands out the three radio buttons by index, with
 * null for an index outside 0 to 2.
 */
#include "SelectionConfigurationWidget.h"

#include "ui_SelectionConfigurationWidget.h"

SelectionConfigurationWidget::SelectionConfigurationWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::SelectionConfigurationWidget>())
{
    ui->setupUi(this);
    setFixedSize(240, 120);
}

// Defaulted here, where the Ui class is complete, because unique_ptr needs that to delete it.
SelectionConfigurationWidget::~SelectionConfigurationWidget() = default;

QRadioButton* SelectionConfigurationWidget::getRadioButton(int index) const
{
    QRadioButton* const buttons[3] = {ui->selection1RadioButton, ui->selection2RadioButton,
                                      ui->selection3RadioButton};
    return index >= 0 && index < 3 ? buttons[index] : nullptr;
}
