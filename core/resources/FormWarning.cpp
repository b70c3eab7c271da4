/*
 * Writes the class and slot names as a resourceLog warning.
 */
#include "FormWarning.h"

#include "ResourceLogging.h"

void warnNotImplemented(const char* formClass, const char* slot)
{
    qCWarning(resourceLog, "%s::%s(): Not implemented yet!", formClass, slot);
}
