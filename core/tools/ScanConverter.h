#pragma once

#include <QPoint>
#include <QRect>
#include <QVector>

#include "tessalycore_export.h"

// One row of pixels of a shape: columns first to last, both included.
struct Span
{
    int row;
    int first;
    int last;

    bool operator==(const Span& other) const
    {
        return row == other.row && first == other.first && last == other.last;
    }
};

// Turns the selection shapes into horizontal spans of the pixels they cover, clipped to a
// rectangle. Pixel centres lie at (x + 0.5, y + 0.5). The tables live in the converter, so
// two converters never share state and one can be reused without allocating.
class TESSALYCORE_EXPORT ScanConverter
{
public:
    // The polygon, closed from its last point to its first; the concave-polygon method with an
    // active edge list.
    void polygonSpans(const QVector<QPoint>& points, int count, const QRect& clip,
                      QVector<Span>& spans);
    // The ellipse inscribed in the rectangle of the two corners, by the midpoint method with
    // integer half-axes, one span per row.
    void ellipseSpans(QPoint corner, QPoint opposite, const QRect& clip, QVector<Span>& spans);

private:
    struct Edge
    {
        double x;  // at the centre of the current row
        double dx; // per row
        int index; // the edge from point index to the next one
    };

    void insertEdge(const QVector<QPoint>& points, int count, int index, int row);
    void removeEdge(int index);

    QVector<int> order;
    QVector<Edge> active;
    QVector<int> halfWidths;
};
