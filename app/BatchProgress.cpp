#include "BatchProgress.h"

#include "BatchOutput.h"
#include "StatusBar.h"

namespace
{

const int barWidth = 30;

} // namespace

BatchProgress::BatchProgress() : terminal(BatchOutput::isProgressOnTerminal())
{
    connect(StatusBar::getInstance(), &StatusBar::progressChanged, this,
            &BatchProgress::handleProgress);
}

void BatchProgress::begin(const QString& text)
{
    label = text;
    running = true;
    shown = -1;
    if (terminal)
    {
        show(0);
    }
}

void BatchProgress::end(bool finished)
{
    if (!running)
    {
        return;
    }
    if (finished)
    {
        show(100);
    }
    if (terminal)
    {
        BatchOutput::printProgress(QStringLiteral("\n"));
    }
    running = false;
}

void BatchProgress::handleProgress(int progress)
{
    // Readers start every step at 0; only advances are news.
    if (running && progress > 0)
    {
        show(progress);
    }
}

void BatchProgress::show(int percent)
{
    if (terminal)
    {
        if (percent <= shown)
        {
            return;
        }
        shown = percent;
        const int filled = barWidth * percent / 100;
        BatchOutput::printProgress(QStringLiteral("\r%1 [%2%3] %4%")
                                       .arg(label, QString(filled, QLatin1Char('#')),
                                            QString(barWidth - filled, QLatin1Char(' ')))
                                       .arg(percent, 3));
        return;
    }
    const int tenth = percent / 10 * 10;
    if (tenth <= shown || tenth == 0)
    {
        return;
    }
    shown = tenth;
    BatchOutput::printProgress(QStringLiteral("%1: %2%\n").arg(label).arg(tenth));
}
