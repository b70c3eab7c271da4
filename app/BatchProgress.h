#pragma once

#include <QObject>
#include <QString>

// Shows the progress that readers and writers report to the status bar on standard error: a
// line at every tenth when standard error goes to a file or a pipe (ten lines for every step that
// completes), a bar that fills up in place when it is a terminal.
class BatchProgress : public QObject
{
public:
    BatchProgress();

    // A step of work under a label, e.g. "Reading scan.ply".
    void begin(const QString& label);
    // finished: the step came to its end, so it is shown complete.
    void end(bool finished);

private:
    void handleProgress(int progress);
    void show(int percent);

    bool terminal;
    bool running = false;
    QString label;
    // What was shown last: a percentage on a terminal, a tenth's percentage otherwise.
    int shown = -1;
};
