/*
 * Exports a C-linkage function that creates a new SurfelListCodec on each call.
 */
#include <QtGlobal>

#include "SurfelListCodec.h"

extern "C" Q_DECL_EXPORT FileFormatPluginInterface* createFileFormatPlugin()
{
    return new SurfelListCodec();
}
