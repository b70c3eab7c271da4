/*
 * Converts polygons and ellipses into horizontal pixel spans, replacing whatever the caller's list
 * held. The polygon path walks the rows downwards, adding and removing edges as it passes
 * vertices, sorts the crossings on each row and fills between pairs of them. The ellipse path
 * first tabulates a half-width per row in integer arithmetic, then mirrors the table about the
 * centre. The member tables are refilled before use, so one call's shape does not affect the next.
 */
#include "ScanConverter.h"

#include <algorithm>
#include <cmath>

// The two ends must lie on different rows, as the slope divides by the height. From (10, 2) to
// (16, 5) dx is 2, so at row 2 x is 2 * 0.5 + 10 = 11.
void ScanConverter::insertEdge(const QVector<QPoint>& points, int count, int index, int row)
{
    const int next = index < count - 1 ? index + 1 : 0;
    QPoint p = points[index];
    QPoint q = points[next];
    if (p.y() > q.y())
    {
        std::swap(p, q);
    }
    const double dx = static_cast<double>(q.x() - p.x()) / (q.y() - p.y());
    active.append({dx * (row + 0.5 - p.y()) + p.x(), dx, index});
}

// An edge that is not listed is no error: one lying wholly above the clip rectangle is never
// inserted, yet its vertices still ask for its removal.
void ScanConverter::removeEdge(int index)
{
    for (int i = 0; i < active.size(); ++i)
    {
        if (active[i].index == index)
        {
            active.remove(i);
            return;
        }
    }
}

void ScanConverter::polygonSpans(const QVector<QPoint>& points, int count, const QRect& clip,
                                 QVector<Span>& spans)
{
    spans.clear();
    active.clear();
    count = std::min(count, static_cast<int>(points.size()));
    if (count < 3)
    {
        return;
    }
    order.resize(count);
    for (int i = 0; i < count; ++i)
    {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&points](int a, int b) { return points[a].y() < points[b].y(); });

    // A row counts when its centre lies between the extreme vertices: y from 2 to 5 gives rows 2
    // to 4. Starting at the clip's top works because the first pass of the vertex loop takes in
    // all vertices above it.
    const int firstRow =
        std::max(clip.top(), static_cast<int>(std::ceil(points[order.first()].y() - 0.5)));
    const int lastRow =
        std::min(clip.bottom(), static_cast<int>(std::floor(points[order.last()].y() - 0.5)));
    int k = 0;
    for (int row = firstRow; row <= lastRow; ++row)
    {
        // Vertices passed by this row's centre: their edges end or begin here.
        for (; k < count && points[order[k]].y() <= row + 0.5; ++k)
        {
            const int i = order[k];
            const int previous = i > 0 ? i - 1 : count - 1;
            // If the other end is above the previous centre, the edge has finished; if below this
            // one, it starts. Otherwise no centre from here on crosses it, so horizontal edges
            // never enter the list.
            if (points[previous].y() <= row - 0.5)
            {
                removeEdge(previous);
            }
            else if (points[previous].y() > row + 0.5)
            {
                insertEdge(points, count, previous, row);
            }
            const int next = i < count - 1 ? i + 1 : 0;
            if (points[next].y() <= row - 0.5)
            {
                removeEdge(i);
            }
            else if (points[next].y() > row + 0.5)
            {
                insertEdge(points, count, i, row);
            }
        }
        // Sorted again on each row, because the edges of a self-crossing outline can change
        // places.
        std::sort(active.begin(), active.end(),
                  [](const Edge& a, const Edge& b) { return a.x < b.x; });
        for (int e = 0; e + 1 < active.size(); e += 2)
        {
            // Keeps the pixels whose centres lie between the crossings: x from 10 to 20 gives
            // ceil(9.5) = 10 to floor(19.5) = 19.
            const int first = std::max(clip.left(), static_cast<int>(std::ceil(active[e].x - 0.5)));
            const int last =
                std::min(clip.right(), static_cast<int>(std::floor(active[e + 1].x - 0.5)));
            if (first <= last)
            {
                spans.append({row, first, last});
            }
        }
        for (Edge& edge : active)
        {
            edge.x += edge.dx;
        }
    }
}

// Corners (0, 0) and (5, 4) give a = b = 2 and centre (2, 2). halfWidths becomes 2, 2, 1, so rows
// 0 and 4 cover columns 1 to 3, and rows 1 to 3 cover columns 0 to 4.
void ScanConverter::ellipseSpans(QPoint corner, QPoint opposite, const QRect& clip,
                                 QVector<Span>& spans)
{
    spans.clear();
    const int x0 = std::min(corner.x(), opposite.x());
    const int y0 = std::min(corner.y(), opposite.y());
    const int x1 = std::max(corner.x(), opposite.x());
    const int y1 = std::max(corner.y(), opposite.y());
    const long long a = (x1 - x0) / 2;
    const long long b = (y1 - y0) / 2;
    const int cx = x0 + static_cast<int>(a);
    const int cy = y0 + static_cast<int>(b);

    // The widest column reached on each row above the centre; the decision variables are
    // kept four times as large, so they stay integers.
    halfWidths.fill(0, static_cast<int>(b) + 1);
    // Needs 64 bits: with half-axes of 1000, 4 * a2 * b2 is already 4,000,000,000,000.
    const long long a2 = a * a;
    const long long b2 = b * b;
    long long x = 0;
    long long y = b;
    long long d = 4 * (b2 - a2 * b) + a2;
    while (b2 * x < a2 * y)
    {
        ++x;
        if (d < 0)
        {
            d += 4 * (2 * b2 * x + b2);
        }
        else
        {
            --y;
            d += 4 * (2 * b2 * x - 2 * a2 * y + b2);
        }
        halfWidths[y] = std::max(halfWidths[y], static_cast<int>(x));
    }
    // From here the outline is steeper than 45 degrees and the walk goes row by row, so d is
    // computed anew for the midpoint (x + 0.5, y - 1).
    d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y > 0)
    {
        --y;
        if (d > 0)
        {
            d += 4 * (a2 - 2 * a2 * y);
        }
        else
        {
            ++x;
            d += 4 * (2 * b2 * x - 2 * a2 * y + a2);
        }
        halfWidths[y] = std::max(halfWidths[y], static_cast<int>(x));
    }

    for (int dy = -static_cast<int>(b); dy <= b; ++dy)
    {
        const int row = cy + dy;
        if (row < clip.top() || row > clip.bottom())
        {
            continue;
        }
        const int half = halfWidths[std::abs(dy)];
        const int first = std::max(clip.left(), cx - half);
        const int last = std::min(clip.right(), cx + half);
        if (first <= last)
        {
            spans.append({row, first, last});
        }
    }
}
