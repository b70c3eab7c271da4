/*
 * Turns mouse input on the bitmap into edits of the marker manager's 2D list. A press picks a
 * marker, moves drag it, and the release decides what the gesture meant: removal, a toggled
 * selection or a new marker. The manager's list stays the authority on which markers exist, so the
 * picked pointer is checked against it before use.
 */
#include "BitmapMarkerView.h"

#include <QMouseEvent>
#include <QPixmap>

#include "markers/MarkerManager.h"
#include "markers/MarkerUtils.h"

BitmapMarkerView::BitmapMarkerView(QWidget* parent) : QLabel(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BitmapMarkerView"));
    setWindowTitle(tr("Bitmap Markers"));
    // The picture stretches with the window, so a marker stored as a fraction of the view keeps
    // its place on it.
    setScaledContents(true);
    setMinimumSize(64, 64);
    setCursor(Qt::CrossCursor);
    MarkerManager* markers = MarkerManager::getInstance();
    markers->setWidget2D(this);
    // A new view starts with an empty layer: the markers that outlived the last one show here.
    markers->toggleAllFittingConstraint2DVisualization();
}

BitmapMarkerView::~BitmapMarkerView()
{
    MarkerManager* markers = MarkerManager::getInstance();
    // Another view may have registered since; its registration must stay.
    if (markers->getWidget2D() == this)
    {
        markers->setWidget2D(nullptr);
    }
}

void BitmapMarkerView::showPixmap(const QPixmap* pixmap)
{
    if (pixmap == nullptr || pixmap->isNull())
    {
        clear();
        return;
    }
    setPixmap(*pixmap);
    // A 200 × 30 pixmap gives a 200 × 64 view, stretched to fill it.
    resize(pixmap->size().expandedTo(minimumSize()));
}

Marker2D* BitmapMarkerView::pickedMarker() const
{
    // Compares pointer values only, so a marker that was deleted and left the list is not
    // dereferenced.
    return MarkerManager::getInstance()->getFittingConstraints2D()->contains(picked) ? picked
                                                                                     : nullptr;
}

void BitmapMarkerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
    {
        return;
    }
    const QList<Marker2D*>* list = MarkerManager::getInstance()->getFittingConstraints2D();
    picked =
        static_cast<Marker2D*>(MarkerUtils::pickMarker(event->position().toPoint(), list, this));
    if (picked == nullptr)
    {
        MarkerUtils::deselectAll(list, this);
    }
}

void BitmapMarkerView::mouseMoveEvent(QMouseEvent* event)
{
    Marker2D* marker = pickedMarker();
    if (!(event->buttons() & Qt::LeftButton) || marker == nullptr)
    {
        return;
    }
    // Set only while a marker is held, so a drag that began on empty ground still counts as a
    // click at release.
    dragging = true;
    // Each move overwrites the result, so only the last one decides whether the release removes
    // the marker.
    moved = marker->moveTo(event->position().toPoint(), this);
}

void BitmapMarkerView::mouseReleaseEvent(QMouseEvent* event)
{
    MarkerManager* markers = MarkerManager::getInstance();
    const QList<Marker2D*>* list = markers->getFittingConstraints2D();
    if (event->button() == Qt::RightButton)
    {
        MarkerUtils::deselectAll(list, this);
        return;
    }
    if (event->button() != Qt::LeftButton)
    {
        return;
    }
    Marker2D* marker = pickedMarker();
    if (dragging)
    {
        if (marker != nullptr && !moved)
        {
            markers->removeFittingConstraint2D(marker);
        }
    }
    else if (marker != nullptr)
    {
        MarkerUtils::toggleSelection(marker, this);
    }
    else if (width() > 0 && height() > 0)
    {
        const QPoint p = event->position().toPoint();
        // Positions are fractions of the view: a click at (50, 25) in a 200 × 100 view is stored
        // as (0.25, 0.25).
        Marker2D* added = new Marker2D(
            {static_cast<float>(p.x()) / width(), static_cast<float>(p.y()) / height()}, true,
            static_cast<unsigned int>(list->size()) + 1, MarkerInterface::CIRCLE);
        markers->addFittingConstraint2D(added);
        added->togglePainting(this);
    }
    dragging = false;
}
