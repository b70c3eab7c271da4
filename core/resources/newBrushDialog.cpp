/*
 * Builds the generated form; the destructor sits here, where its type is complete.
 */
#include "newBrushDialog.h"

#include "ui_newBrushDialog.h"

newBrushDialog::newBrushDialog(QWidget* parent)
    : QDialog(parent), form(std::make_unique<Ui::newBrushDialog>())
{
    form->setupUi(this);
}

newBrushDialog::~newBrushDialog() = default;
