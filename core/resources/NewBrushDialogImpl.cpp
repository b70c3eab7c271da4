/*
 * Applies one name rule in two places: each edit switches the OK button, and accept() tests the
 * text again before the dialog closes.
 */
#include "NewBrushDialogImpl.h"

#include "BrushChannel.h"
#include "ui_newBrushDialog.h"

NewBrushDialogImpl::NewBrushDialogImpl(QWidget* parent) : newBrushDialog(parent)
{
    connect(form->brushNameLineEdit, &QLineEdit::textChanged, this,
            &NewBrushDialogImpl::handleNameChanged);
    // No textChanged signal has come yet, so the button's first state is set here.
    handleNameChanged();
}

QString NewBrushDialogImpl::getBrushName() const
{
    return form->brushNameLineEdit->text().trimmed();
}

bool NewBrushDialogImpl::isCopyBitmapsChecked() const
{
    return form->copyBitmapsCheckBox->isChecked();
}

bool NewBrushDialogImpl::isAcceptableName(const QString& name)
{
    // Trimmed just as getBrushName() does it, so the name tested is the name returned.
    return BrushChannel::isPlainFileName(name.trimmed());
}

void NewBrushDialogImpl::accept()
{
    // Return in the name field accepts too; it must not get past an unusable name.
    if (isAcceptableName(form->brushNameLineEdit->text()))
    {
        newBrushDialog::accept();
    }
}

void NewBrushDialogImpl::handleNameChanged()
{
    form->okPushButton->setEnabled(isAcceptableName(form->brushNameLineEdit->text()));
}
