#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A curved sheet sampled by oriented disks, as the editor shows a surface: each disk is
// projected along its normal and shaded by a fixed light, drawn back to front.
struct SplatPatchLook
{
    int rows = 4;
    int columns = 5;
    QColor shadow;
    QColor light;
    double outline = 1.5;
    // Disk radius relative to the sample spacing; above 0.5 neighbours overlap.
    double overlap = 0.72;
};

void paintSplatPatch(QPainter& painter, const QRectF& target, const SplatPatchLook& look);
