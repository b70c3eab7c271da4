#pragma once

#include <QRect>
#include <QVector>
#include <functional>
#include <vector>

#include "ScanConverter.h"
#include "tessalycore_export.h"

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
    // several pixels is listed as often.
    void visitSpans(const QVector<Span>& spans,
                    const std::function<void(SurfelInterface* const*, int)>& visit);
    // The viewport as the settings give it.
    static QRect viewPortRect();

private:
    // The surfels of one span.
    std::vector<SurfelInterface*> row;
};
