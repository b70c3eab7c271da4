/*
 * Shows a modal warning with two buttons and returns true only for the first; Escape counts as the
 * second.
 */
#include "Question.h"

#include <QMessageBox>
#include <QPushButton>

bool askQuestion(QWidget* parent, const QString& title, const QString& text,
                 const QString& firstAnswer, const QString& secondAnswer, bool firstIsDefault)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton* first = box.addButton(firstAnswer, QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(secondAnswer, QMessageBox::RejectRole);
    // firstIsDefault changes which button Return presses, not what the result means.
    box.setDefaultButton(firstIsDefault ? first : second);
    box.setEscapeButton(second);
    box.exec();
    return box.clickedButton() == first;
}
