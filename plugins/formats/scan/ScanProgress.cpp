/*
 * Moves the shared status bar through one step's share and passes on the read's request to stop.
 * Half of a step from 10 to 60 gives 35.
 */
#include "ScanProgress.h"

#include <cmath>

#include "StatusBar.h"
#include "plugins/FileReadControl.h"

ScanProgress::ScanProgress(const QString& message, int from, int to, const FileReadControl* control)
    : from(from), to(to), control(control)
{
    StatusBar::getInstance()->showMessage(message, -1);
    set(0.0);
}

void ScanProgress::set(double done) const
{
    StatusBar* statusBar = StatusBar::getInstance();
    const double clamped = done < 0.0 ? 0.0 : (done > 1.0 ? 1.0 : done);
    const int progress = from + static_cast<int>(std::floor((to - from) * clamped));
    // The bar only moves forward here, so a repeated or smaller value is ignored.
    if (progress > statusBar->getProgress())
    {
        statusBar->setProgress(progress);
    }
}

bool ScanProgress::isCancelled() const
{
    return control != nullptr && control->isCancelled();
}
