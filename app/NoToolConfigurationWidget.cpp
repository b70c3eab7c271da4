#include "NoToolConfigurationWidget.h"

#include <QLabel>

NoToolConfigurationWidget::NoToolConfigurationWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(240, 120);
    setWindowTitle(tr("No Settings Available"));
    QLabel* label = new QLabel(tr("No settings available for this tool."), this);
    label->setObjectName(QStringLiteral("TextLabel1"));
    label->setGeometry(30, 40, 190, 20);
}
