#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

// Points QSettings at a folder of its own for as long as it lives, so that a test never reads
// or writes the user's settings and starts from none. Afterwards the run's own folder is used
// again.
class TemporarySettings
{
public:
    TemporarySettings() { point(folder.path()); }
    ~TemporarySettings() { point(qEnvironmentVariable(runFolderVariable)); }
    TemporarySettings(const TemporarySettings&) = delete;
    TemporarySettings& operator=(const TemporarySettings&) = delete;

    QString path() const { return folder.path(); }

    // The variable that holds the folder of the whole run.
    static constexpr const char* runFolderVariable = "TESSALY_TEST_SETTINGS";

    // Every kind of settings file, user and system wide, goes below path.
    static void point(const QString& path)
    {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        {
            QSettings::setPath(format, QSettings::UserScope, path + QStringLiteral("/user"));
            QSettings::setPath(format, QSettings::SystemScope, path + QStringLiteral("/system"));
        }
    }

private:
    QTemporaryDir folder;
};
