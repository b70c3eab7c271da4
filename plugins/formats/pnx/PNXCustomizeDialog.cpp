/*
 * Carries the options into the widgets of the form and back. The widgets are the only storage, so
 * the getters report their present state, even after the dialog has closed.
 */
#include "PNXCustomizeDialog.h"

PNXCustomizeDialog::PNXCustomizeDialog(QWidget* parent) : QDialog(parent)
{
    form.setupUi(this);
}

void PNXCustomizeDialog::setStoreMarkers(bool on)
{
    form.storeMarkersCheckBox->setChecked(on);
}

bool PNXCustomizeDialog::isStoreMarkers() const
{
    return form.storeMarkersCheckBox->isChecked();
}

// A value of 1, for example, checks the 32-bit button and is read back as 3.
void PNXCustomizeDialog::setNormalCompression(int compression)
{
    // The buttons exclude each other: checking one unchecks the others.
    QRadioButton* button = compression == 0   ? form.normalNoneRadioButton
                           : compression == 2 ? form.normalCube16RadioButton
                                              : form.normalCube32RadioButton;
    button->setChecked(true);
}

int PNXCustomizeDialog::getNormalCompression() const
{
    if (form.normalNoneRadioButton->isChecked())
    {
        return 0;
    }
    if (form.normalCube16RadioButton->isChecked())
    {
        return 2;
    }
    return 3;
}
