#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Marker2D.h"
#include "Marker3D.h"
#include "tessalycore_export.h"

class SurfelInterface;

// Owns the fitting constraints: the list of 2D markers (bitmap view) and the list of 3D markers
// (surfels of the active object in the main render widget); the i-th of each form one
// constraint. Ids are the markers' 1-based places in their list and are renumbered after every
// removal. Every change of a list is announced with the list itself.
class TESSALYCORE_EXPORT MarkerManager : public QObject
{
    Q_OBJECT

public:
    static MarkerManager* getInstance();
    static void destroyInstance();

    // The widgets are not owned; a widget that is destroyed is forgotten, and drawing without a
    // widget does nothing.
    void initialize(QWidget* widget2D, QWidget* widget3D);
    void setWidget2D(QWidget* widget);
    void setWidget3D(QWidget* widget);
    QWidget* getWidget2D() const { return widget2D; }
    QWidget* getWidget3D() const { return widget3D; }

    QList<Marker2D*>* getFittingConstraints2D() { return &constraints2D; }
    QList<Marker3D*>* getFittingConstraints3D() { return &constraints3D; }
    // The number of complete constraints: the smaller of the two list counts.
    unsigned int getMinimumFittingConstraintListCount() const;

    // The manager takes ownership of the markers (not of the list).
    void addFittingConstraint2D(const Marker2D* marker);
    void addFittingConstraints2D(const QList<Marker2D*>* list);
    void addFittingConstraint3D(const Marker3D* marker);
    void addFittingConstraints3D(const QList<Marker3D*>* list);

    // Deletes the marker (one of the list's; others are left alone) and renumbers the rest. It
    // is not erased: it is removed after a move left it invisible.
    void removeFittingConstraint2D(Marker2D* marker);
    void removeFittingConstraint3D(Marker3D* marker);
    // Erases and deletes the selected markers; without any selected nothing happens.
    void removeSelectedFittingConstraints2D();
    void removeSelectedFittingConstraints3D();
    void removeAllFittingConstraints2D();
    // Erases the markers first only when asked.
    void removeAllFittingConstraints3D(bool erase);

    // The first 3D marker pinning s, or null.
    Marker3D* getMarker3D(const SurfelInterface* s) const;

    void toggleAllFittingConstraint2DVisualization();
    void toggleAllFittingConstraint3DVisualization();

signals:
    void fittingConstraints2DChanged(const QList<Marker2D*>* list);
    void fittingConstraints3DChanged(const QList<Marker3D*>* list);

public slots:
    // The main renderer's widget becomes the 3D widget.
    void handleMainRendererChanged();
    // 3D markers pin surfels of the active object: they go with it.
    void handleActiveObjectAboutToChange();

private slots:
    void handleOverlayCleared(QWidget* widget);

private:
    MarkerManager();
    ~MarkerManager() override;
    void watchOverlay(QWidget* widget);
    static void handleSurfelReplaced(SurfelInterface* oldSurfel, SurfelInterface* newSurfel);

    static MarkerManager* instance;
    QList<Marker2D*> constraints2D;
    QList<Marker3D*> constraints3D;
    QPointer<QWidget> widget2D;
    QPointer<QWidget> widget3D;
};
