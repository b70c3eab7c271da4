#pragma once

#include <QWidget>

// Shown in the tool settings window for a tool that has no settings.
class NoToolConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NoToolConfigurationWidget(QWidget* parent = nullptr);
};
