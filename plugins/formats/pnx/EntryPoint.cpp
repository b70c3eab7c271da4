/*
 * Exports the codec's factory under an unmangled name.
 */
#include <QtGlobal>

#include "PnxCodec.h"

extern "C" Q_DECL_EXPORT FileFormatPluginInterface* createFileFormatPlugin()
{
    return new PnxCodec();
}
