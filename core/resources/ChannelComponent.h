#pragma once

#include <QSize>
#include <vector>

#include "tessalycore_export.h"

// One float grid of a brush channel, brush pixel (x, y) at x + y * width.
class TESSALYCORE_EXPORT ChannelComponent
{
public:
    // The values start at zero; a non-positive side gives an empty grid.
    explicit ChannelComponent(QSize size);
    virtual ~ChannelComponent() = default;

    int getNOfValues() const { return nOfValues; }
    float* getValues() { return values.data(); }
    const float* getValues() const { return values.data(); }
    // No range checks: callers stay inside the brush size.
    float getValue(int x, int y) const { return values[x + y * width]; }
    void setValue(int x, int y, float value) { values[x + y * width] = value; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    int width;
    int height;
    int nOfValues;
    std::vector<float> values;
};
