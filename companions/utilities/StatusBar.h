#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "utilities_export.h"

class QProgressBar;
class QStatusBar;

// The program's one status bar: messages and the progress of long operations. The main window
// hands over its QStatusBar; without one, messages are only kept and announced.
class UTILITIES_EXPORT StatusBar : public QObject
{
    Q_OBJECT

public:
    static StatusBar* getInstance();
    static void destroyInstance();

    void setStatusBar(QStatusBar* statusBar);

    // timeout > 0: milliseconds until the message is cleared; 0 or -1: until the next message.
    void showMessage(const QString& text, int timeout);
    QString getMessage() const { return message; }

    void resetProgress();
    // progress from 0 to 100; finished is set only on the closing call with 100.
    void setProgress(int progress, bool finished = false);
    int getProgress() const { return progress; }

signals:
    void messageShown(const QString& text, int timeout);
    void progressChanged(int progress);

private:
    StatusBar() = default;
    ~StatusBar() override;

    static StatusBar* instance;
    QPointer<QStatusBar> statusBar;
    QPointer<QProgressBar> progressBar;
    QString message;
    int progress = 0;
};
