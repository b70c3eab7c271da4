#pragma once

#include <QList>
#include <QPoint>

#include "tessalycore_export.h"

class MarkerInterface;
class Marker2D;
class Marker3D;
class SurfelInterface;
class QWidget;

// Picking and selecting markers; every marker whose look changes is erased, changed and drawn
// again on w.
namespace MarkerUtils
{

// The marker within 5 pixels of p (squared distance below 25), searching from the last marker
// of the list to the first, so the one added last wins; null when none.
TESSALYCORE_EXPORT MarkerInterface* pickMarker(QPoint p, const QList<MarkerInterface*>* list,
                                               const QWidget* w);
TESSALYCORE_EXPORT MarkerInterface* pickMarker(QPoint p, const QList<Marker2D*>* list,
                                               const QWidget* w);
TESSALYCORE_EXPORT MarkerInterface* pickMarker(QPoint p, const QList<Marker3D*>* list,
                                               const QWidget* w);

// The surfel of the active object drawn at viewport pixel p of the main renderer, or null.
TESSALYCORE_EXPORT SurfelInterface* getClosestSurfel(QPoint p);

TESSALYCORE_EXPORT void selectAll(const QList<MarkerInterface*>* list, QWidget* w);
TESSALYCORE_EXPORT void selectAll(const QList<Marker2D*>* list, QWidget* w);
TESSALYCORE_EXPORT void selectAll(const QList<Marker3D*>* list, QWidget* w);
TESSALYCORE_EXPORT void deselectAll(const QList<MarkerInterface*>* list, QWidget* w);
TESSALYCORE_EXPORT void deselectAll(const QList<Marker2D*>* list, QWidget* w);
TESSALYCORE_EXPORT void deselectAll(const QList<Marker3D*>* list, QWidget* w);

// Numbers the markers 1, 2, 3, … in list order.
TESSALYCORE_EXPORT void reallocateIDs(const QList<MarkerInterface*>* list, QWidget* w);
TESSALYCORE_EXPORT void reallocateIDs(const QList<Marker2D*>* list, QWidget* w);
TESSALYCORE_EXPORT void reallocateIDs(const QList<Marker3D*>* list, QWidget* w);

// Erases m, inverts its selection and draws it again.
TESSALYCORE_EXPORT void toggleSelection(MarkerInterface* m, QWidget* w);

TESSALYCORE_EXPORT int squaredDistance(QPoint a, QPoint b);

} // namespace MarkerUtils
