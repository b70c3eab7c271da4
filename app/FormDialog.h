#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// What the program's dialog forms share: Return in a line edit belongs to that line edit (it
// enters the value) and does not press the dialog's default button as well, and a handler
// that no subclass provides says so on the dialogs' debug channel.
class FormDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FormDialog(QWidget* parent = nullptr);

    // Numbers as every field of the dialogs shows them.
    static QString formatNumber(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    static void warnNotImplemented(const char* formClass, const char* slot);
    // Asks for an existing directory, starting at start; empty when the user cancels.
    QString chooseDirectory(const QString& objectName, const QString& caption,
                            const QString& start);
};
