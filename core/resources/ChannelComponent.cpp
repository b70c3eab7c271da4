/*
 * Sizes a zero-filled float grid, counting a negative side as zero.
 */
#include "ChannelComponent.h"

#include <algorithm>

ChannelComponent::ChannelComponent(QSize size)
    : width(std::max(0, size.width())), height(std::max(0, size.height())),
      nOfValues(width * height), values(static_cast<size_t>(nOfValues), 0.0f)
{
}
