/*
 * Adds to QDialog a filter for the Return key, one number format, a log line for handlers without
 * an override, and a modal directory picker.
 */
#include "FormDialog.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include "DialogLog.h"

FormDialog::FormDialog(QWidget* parent) : QDialog(parent)
{
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && qobject_cast<QLineEdit*>(focusWidget()) != nullptr)
    {
        // By now the line edit has emitted returnPressed and passed the key on; QDialog would
        // answer it by clicking the default button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormDialog::warnNotImplemented(const char* formClass, const char* slot)
{
    qCWarning(dialogLog, "%s::%s(): Not implemented yet!", formClass, slot);
}

QString FormDialog::formatNumber(double value)
{
    // Six significant digits: 0.1234567 shows as 0.123457, and 1234567 as 1.23457e+06.
    return QString::number(value, 'g', 6);
}

QString FormDialog::chooseDirectory(const QString& objectName, const QString& caption,
                                    const QString& start)
{
    QFileDialog dialog(this, caption, start);
    dialog.setObjectName(objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    {
        return QString();
    }
    return dialog.selectedFiles().first();
}
