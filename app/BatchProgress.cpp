#include "BatchProgress.h"

#include "BatchOutput.h"
#include "StatusBar.h"

#include <algorithm>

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
    // Every tenth passed gets its line, also when a format reports in larger steps, so that a
    // log always shows the same ten lines for a step that completed.
    QString lines;
    for (int tenth = std::max(shown, 0) + 10; tenth <= percent; tenth += 10)
    {
        lines += QStringLiteral("%1: %2%\n").arg(label).arg(tenth);
        shown = tenth;
    }
    if (!lines.isEmpty())
    {
        BatchOutput::printProgress(lines);
    }
}
