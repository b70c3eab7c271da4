#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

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
    // Sets one setting without the page, for callers without a window (the command line).
    // Names in use: "threads" (int), the threads that draw a frame. False when the renderer has
    // no such setting or the value does not suit it.
    virtual bool setOption(const QString& name, const QVariant& value)
    {
        Q_UNUSED(name);
        Q_UNUSED(value);
        return false;
    }

signals:
    void configurationApplied();
};
