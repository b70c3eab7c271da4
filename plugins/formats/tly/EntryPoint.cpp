/*
 * Exports a factory function with C linkage that returns a new TlyCodec.
 */
#include <QtGlobal>

#include "TlyCodec.h"

extern "C" Q_DECL_EXPORT FileFormatPluginInterface* createFileFormatPlugin()
{
    return new TlyCodec();
}
