#pragma once

#include "StatisticsDialogBase.h"

// Counts of objects, surfels and selected surfels, and the renderers' frame rates. The counts
// follow objects coming and going, the active object and the selections, never each surfel.
class StatisticsDialogImpl : public StatisticsDialogBase
{
    Q_OBJECT

public:
    explicit StatisticsDialogImpl(QWidget* parent = nullptr);

public slots:
    void handleObjectAdded() override;
    void handleObjectRemoved() override;
    void handleActiveObjectChanged() override;
    void handleSelectionChanged(SurfelInterface::Flag flag) override;
    void handleMainRendererChanged() override;
    void handlePreviewRendererChanged() override;
    void handleMainRendererFPSChanged(const float fps) override;
    void handlePreviewRendererFPSChanged(const float fps) override;

private:
    void refresh();
    static QString formatFPS(float fps);
};
