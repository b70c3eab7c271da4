#pragma once

#include <QString>

// One step of reading a scan: shows its message and moves the status bar's progress through
// the step's share of 0 to 100.
class ScanProgress
{
public:
    ScanProgress(const QString& message, int from, int to);
    // done from 0 to 1.
    void set(double done) const;

private:
    int from;
    int to;
};
