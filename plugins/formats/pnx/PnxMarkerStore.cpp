#include "PnxMarkerStore.h"

#include <QList>

#include "markers/Marker2D.h"
#include "markers/Marker3D.h"
#include "markers/MarkerManager.h"
#include "model/Scene.h"

namespace
{

// The marker manager's two lists.
class ProgramMarkerStore : public PnxMarkerStore
{
public:
    QVector<Constraint> getConstraints() const override
    {
        MarkerManager* manager = MarkerManager::getInstance();
        const QList<Marker2D*>* markers2D = manager->getFittingConstraints2D();
        const QList<Marker3D*>* markers3D = manager->getFittingConstraints3D();
        const int g = static_cast<int>(manager->getMinimumFittingConstraintListCount());
        QVector<Constraint> constraints;
        constraints.reserve(g);
        for (int k = 0; k < g; ++k)
        {
            const Marker2D* position = markers2D->at(k);
            constraints.append(
                {markers3D->at(k)->getSurfel(), {position->getNormalX(), position->getNormalY()}});
        }
        return constraints;
    }

    void replaceConstraints(const QVector<MyGeomkit::textureCoordinate>& positions,
                            const QVector<SurfelInterface*>& surfels) override
    {
        MarkerManager* manager = MarkerManager::getInstance();
        manager->removeAllFittingConstraints2D();
        // The 3D markers are not drawn on the frame shown now: they went with the object that
        // was active before reading.
        manager->removeAllFittingConstraints3D(false);
        QList<Marker2D*> markers2D;
        for (int i = 0; i < positions.size(); ++i)
        {
            markers2D.append(new Marker2D(positions[i], false, static_cast<unsigned int>(i + 1),
                                          MarkerInterface::CIRCLE));
        }
        QList<Marker3D*> markers3D;
        for (int i = 0; i < surfels.size(); ++i)
        {
            markers3D.append(new Marker3D(surfels[i], false, static_cast<unsigned int>(i + 1),
                                          MarkerInterface::CIRCLE));
        }
        manager->addFittingConstraints2D(&markers2D);
        manager->addFittingConstraints3D(&markers3D);
        // The bitmap view keeps its drawing between repaints: the new markers go where the old
        // ones were erased.
        manager->toggleAllFittingConstraint2DVisualization();
        if (!markers3D.isEmpty())
        {
            // The render widget's markers are drawn again on every new frame, and the frame of
            // the objects read was shown before these markers existed.
            Scene::getInstance()->emitRenderFrameSignal();
        }
    }
};

} // namespace

PnxMarkerStore* PnxMarkerStore::getProgramStore()
{
    static ProgramMarkerStore store;
    return &store;
}
