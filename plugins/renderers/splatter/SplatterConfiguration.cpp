#include "SplatterConfiguration.h"

#include <QCheckBox>
#include <QLineEdit>

namespace
{

QString formatRadius(float radius)
{
    return QString::number(radius, 'g', 6);
}

} // namespace

QWidget* SplatterConfiguration::createConfigurationWidget(QWidget* parent)
{
    page = new SplatterConfigurationWidget(parent);
    page->getCutOffRadiusLineEdit()->setText(formatRadius(cutoffRadius));
    // The page shows the flags as they are, so that applying it unchanged changes nothing.
    page->getTwoSidedNormalsCheckBox()->setChecked(twoSidedNormals);
    page->getShadowsCheckBox()->setChecked(shadows);
    return page;
}

void SplatterConfiguration::apply()
{
    if (page)
    {
        bool parsed = false;
        const float radius = page->getCutOffRadiusLineEdit()->text().toFloat(&parsed);
        if (!parsed)
        {
            page->getCutOffRadiusLineEdit()->setText(formatRadius(cutoffRadius));
        }
        else if (radius != cutoffRadius)
        {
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
    }
    emit configurationApplied();
}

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
