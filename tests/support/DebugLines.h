#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// While it lives, the debug lines of the categories that rules enable (which are off unless
// asked for) are kept in lines() instead of being printed.
class DebugLines
{
public:
    explicit DebugLines(const QString& rules)
    {
        lines().clear();
        QLoggingCategory::setFilterRules(rules);
        previous = qInstallMessageHandler(record);
    }
    ~DebugLines()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    static QStringList& lines()
    {
        static QStringList kept;
        return kept;
    }

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        lines().append(message);
    }

    QtMessageHandler previous = nullptr;
};
