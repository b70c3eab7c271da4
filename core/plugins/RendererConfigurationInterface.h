#pragma once

#include <QObject>

#include "tessalycore_export.h"

class QWidget;

// A renderer's own settings page in the settings dialog.
class TESSALYCORE_EXPORT RendererConfigurationInterface : public QObject
{
    Q_OBJECT

public:
    // The page, filled with the current values, as a child of parent.
    virtual QWidget* createConfigurationWidget(QWidget* parent) = 0;
    // Takes the values from the page, changes what differs, then emits configurationApplied().
    virtual void apply() = 0;

signals:
    void configurationApplied();
};
