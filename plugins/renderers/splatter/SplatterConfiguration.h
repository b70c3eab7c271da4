#pragma once

#include <QPointer>

#include "SplatterConfigurationWidget.h"
#include "plugins/RendererConfigurationInterface.h"

// The Splatter renderer's own settings and the page that edits them.
class SplatterConfiguration : public RendererConfigurationInterface
{
    Q_OBJECT

public:
    SplatterConfiguration();

    // The page is a child of parent and is not owned here.
    QWidget* createConfigurationWidget(QWidget* parent) override;
    void apply() override;
    // "threads": a whole number of at least one, as setThreadCount() takes it.
    bool setOption(const QString& name, const QVariant& value) override;

    void setCutoffRadius(float radius);
    float getCutoffRadius() const { return cutoffRadius; }
    void setTwoSidedNormalsEnabled(bool enable);
    bool isTwoSidedNormalsEnabled() const { return twoSidedNormals; }
    // Threads that draw a frame, at least one; all cores by default.
    void setThreadCount(int threads);
    int getThreadCount() const { return threadCount; }
    // Stored without a signal: shadows have no effect yet.
    void setShadowsEnabled(bool enable) { shadows = enable; }
    bool isShadowsEnabled() const { return shadows; }

signals:
    void cutOffRadiusChanged(const float radius);
    void twoSidedNormalsChanged(const bool enable);
    void threadCountChanged(const int threads);

private:
    float cutoffRadius = 1.0f;
    bool twoSidedNormals = false;
    bool shadows = false;
    int threadCount;
    QPointer<SplatterConfigurationWidget> page;
};
