/*
 * Gives the plugin's host a new ScanCodec through an exported C-linkage function.
 */
#include <QtGlobal>

#include "ScanCodec.h"

extern "C" Q_DECL_EXPORT FileFormatPluginInterface* createFileFormatPlugin()
{
    return new ScanCodec();
}
