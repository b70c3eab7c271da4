/*
 * Holds the renderer's settings and carries them between the stored values and a settings page
 * that may or may not exist. createConfigurationWidget() fills a new page from the values, apply()
 * reads the page back, and the setters store a value, show it on the page and emit its signal. The
 * page pointer is a QPointer, which turns null when the page is deleted, so it is tested before
 * use.
 */
#include "SplatterConfiguration.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <QVariant>
#include <algorithm>

namespace
{

// Six significant digits without trailing zeros: 2.5 gives "2.5" and 0.1234567 gives "0.123457".
QString formatRadius(float radius)
{
    return QString::number(radius, 'g', 6);
}

} // namespace

SplatterConfiguration::SplatterConfiguration()
    : threadCount(std::max(QThread::idealThreadCount(), 1))
{
}

QWidget* SplatterConfiguration::createConfigurationWidget(QWidget* parent)
{
    // Only the latest page is remembered; an earlier one that is still open no longer follows the
    // setters.
    page = new SplatterConfigurationWidget(parent);
    page->getCutOffRadiusLineEdit()->setText(formatRadius(cutoffRadius));
    // The page shows the flags as they are, so that applying it unchanged changes nothing.
    page->getTwoSidedNormalsCheckBox()->setChecked(twoSidedNormals);
    page->getShadowsCheckBox()->setChecked(shadows);
    page->getThreadsSpinBox()->setValue(threadCount);
    return page;
}

void SplatterConfiguration::apply()
{
    if (page)
    {
        bool parsed = false;
        const float radius = page->getCutOffRadiusLineEdit()->text().toFloat(&parsed);
        // Text that is no number, such as "2,5" with a comma, leaves the radius alone and puts the
        // last one back in the field.
        if (!parsed)
        {
            page->getCutOffRadiusLineEdit()->setText(formatRadius(cutoffRadius));
        }
        else if (radius != cutoffRadius)
        {
            // Stored before the signal goes out, so that a slot calling the getter already sees
            // the new value; the settings below keep the same order.
            cutoffRadius = radius;
            emit cutOffRadiusChanged(radius);
        }
        const bool twoSided = page->getTwoSidedNormalsCheckBox()->isChecked();
        if (twoSided != twoSidedNormals)
        {
            twoSidedNormals = twoSided;
            emit twoSidedNormalsChanged(twoSided);
        }
        shadows = page->getShadowsCheckBox()->isChecked();
        const int threads = page->getThreadsSpinBox()->value();
        if (threads != threadCount)
        {
            threadCount = threads;
            emit threadCountChanged(threads);
        }
    }
    // Sent last, after the signals of the single settings, and also when nothing changed or no
    // page exists.
    emit configurationApplied();
}

bool SplatterConfiguration::setOption(const QString& name, const QVariant& value)
{
    bool ok = false;
    const int threads = value.toInt(&ok);
    // A count of "4" is taken, while "0", "many" or another option name is refused and changes
    // nothing.
    if (name != QLatin1String("threads") || !ok || threads < 1)
    {
        return false;
    }
    setThreadCount(threads);
    return true;
}

// Unlike apply(), the setters emit even when the value stays the same.
void SplatterConfiguration::setCutoffRadius(float radius)
{
    cutoffRadius = radius;
    if (page)
    {
        page->getCutOffRadiusLineEdit()->setText(formatRadius(radius));
    }
    emit cutOffRadiusChanged(radius);
}

void SplatterConfiguration::setTwoSidedNormalsEnabled(bool enable)
{
    twoSidedNormals = enable;
    if (page)
    {
        page->getTwoSidedNormalsCheckBox()->setChecked(enable);
    }
    emit twoSidedNormalsChanged(enable);
}

void SplatterConfiguration::setThreadCount(int threads)
{
    // Zero or a negative count becomes 1; the page and the signal get this corrected value, not
    // the argument.
    threadCount = std::max(threads, 1);
    if (page)
    {
        page->getThreadsSpinBox()->setValue(threadCount);
    }
    emit threadCountChanged(threadCount);
}
