#include "NoToolConfigurationWidget.h"

#include <QLabel>
#include <algorithm>

NoToolConfigurationWidget::NoToolConfigurationWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(240, 120);
    setWindowTitle(tr("No Settings Available"));
    QLabel* label = new QLabel(tr("No settings available for this tool."), this);
    label->setObjectName(QStringLiteral("TextLabel1"));
    // Wider than its place when the font is large: the whole text shows, still inside.
    const int labelWidth = std::min(std::max(190, label->sizeHint().width()), width());
    label->setGeometry(std::min(30, width() - labelWidth), 40, labelWidth, 20);
}
