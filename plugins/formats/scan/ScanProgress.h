#pragma once

#include <QString>

class FileReadControl;

// One step of reading a scan: shows its message and moves the status bar's progress through
// the step's share of 0 to 100, and tells the step when the read is to stop.
class ScanProgress
{
public:
    // control: the read's, or null for a step that cannot be cancelled.
    ScanProgress(const QString& message, int from, int to,
                 const FileReadControl* control = nullptr);
    // done from 0 to 1.
    void set(double done) const;
    // A step that sees it stops early; the read then ends without a result.
    bool isCancelled() const;
    const FileReadControl* getControl() const { return control; }

private:
    int from;
    int to;
    const FileReadControl* control;
};
