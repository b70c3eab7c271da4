/*
 * Hands the caller a new XyzCodec through an exported C-linkage function.
 */
#include <QtGlobal>

#include "XyzCodec.h"

extern "C" Q_DECL_EXPORT FileFormatPluginInterface* createFileFormatPlugin()
{
    return new XyzCodec();
}
