#include "PnxMarkerStore.h"

namespace
{

// Until the program keeps markers there are none to store or restore.
class ProgramMarkerStore : public PnxMarkerStore
{
public:
    QVector<Constraint> getConstraints() const override { return {}; }
    void replaceConstraints(const QVector<MyGeomkit::textureCoordinate>&,
                            const QVector<SurfelInterface*>&) override
    {
    }
};

} // namespace

PnxMarkerStore* PnxMarkerStore::getProgramStore()
{
    static ProgramMarkerStore store;
    return &store;
}
