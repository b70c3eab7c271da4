#pragma once

#include <QRgb>

#include "plugins/PluginInterface.h"

// A colour operation of the plug-in menu: recolours the diffuse colour of the active
// selection's surfels, or of every surfel of the active object when that selection is empty,
// showing its progress, and announces the change once, with the last surfel.
class ColourOperation : public PluginInterface
{
public:
    // While there is an object to work on.
    bool isAvailable() const override;
    void execute() override;

protected:
    // The status-bar line while the operation runs.
    virtual const char* getStatusMessage() const = 0;
    virtual QRgb recolour(QRgb colour) const = 0;
};
