#pragma once

#include <QString>

class QWidget;

// A warning that asks for one of two answers; true when the user chose the first. Escape
// chooses the second.
bool askQuestion(QWidget* parent, const QString& title, const QString& text,
                 const QString& firstAnswer, const QString& secondAnswer, bool firstIsDefault);
