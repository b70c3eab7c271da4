/*
 * Anchors the virtual destructor that lets markers be deleted through the interface.
 */
#include "MarkerInterface.h"

MarkerInterface::~MarkerInterface() = default;
