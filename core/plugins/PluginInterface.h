#pragma once

#include "tessalycore_export.h"

// A colour operation of the plug-in menu.
class TESSALYCORE_EXPORT PluginInterface
{
public:
    virtual void execute() = 0;
    virtual bool isAvailable() const = 0;

    virtual ~PluginInterface() = default;
};
