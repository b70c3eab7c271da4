#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Records the names of watched signals in the order they were emitted, across several senders.
class SignalRecorder
{
public:
    template <typename Sender, typename Signal>
    void watch(const Sender* sender, Signal signal, const QString& name)
    {
        QObject::connect(sender, signal, &context, [this, name]() { names.append(name); });
    }

    QStringList names;

private:
    QObject context;
};
