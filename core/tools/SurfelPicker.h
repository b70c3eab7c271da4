#pragma once

#include <QRect>
#include <QSize>
#include <QVector>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "ScanConverter.h"
#include "tessalycore_export.h"

class FrameBufferInterface;
class SurfelCollection;
class SurfelInterface;

// Which surfels of the active object the main renderer shows in pixels: a frame that lists,
// for every pixel, the surfels blended into it, walked along the spans of a shape. Surfels
// hidden behind others are not listed, nor are those of other objects.
class TESSALYCORE_EXPORT SurfelPicker
{
public:
    // Renders the picking frame unless the last one is still valid; false without a main
    // renderer or an active object.
    bool render();
    // Calls visit(surfels, n) with the surfels seen in each span, in span order; a surfel seen in
    // several pixels is mostly listed once, but may come again.
    void visitSpans(const QVector<Span>& spans,
                    const std::function<void(SurfelInterface* const*, int)>& visit);
    // The viewport as the settings give it.
    static QRect viewPortRect();

private:
    // What one thread needs while it gathers.
    struct Scratch
    {
        std::vector<std::pair<SurfelInterface* const*, int>> pixels;
        std::vector<SurfelInterface*> row;
        // The surfels met last, by a hash of their address.
        std::array<SurfelInterface*, 4096> recentlySeen{};
    };
    // The surfels of consecutive spans, one after the other, and where each span's end.
    struct Block
    {
        std::vector<SurfelInterface*> surfels;
        std::vector<int> ends;
    };

    // Appends the active object's surfels seen along the span to out.
    static void gatherSpan(const FrameBufferInterface& frameBuffer, QSize bufferSize,
                           const Span& span, const SurfelCollection* collection, Scratch& own,
                           std::vector<SurfelInterface*>& out);

    std::vector<Block> blocks;
    std::vector<Scratch> scratch;
};
