/*
 * Feeds small shapes to the converter and compares the pixel spans it returns with lists worked
 * out by hand. The polygon and ellipse tables work alike: a loop passes a row's geometry and clip
 * rectangle to a shared converter, collects into a fresh vector and compares whole vectors. Order
 * therefore counts: expected spans run from the top row down and from left to right within a row.
 * Two further tests cover stale points in the array and state kept between calls.
 */
#include <gtest/gtest.h>

#include "tools/ScanConverter.h"

// Stays outside the unnamed namespace because googletest finds it by argument-dependent lookup,
// which searches the namespace of Span.
void PrintTo(const Span& s, std::ostream* out)
{
    *out << "(" << s.row << ": " << s.first << ".." << s.last << ")";
}

namespace
{

struct PolygonCase
{
    const char* name;
    QVector<QPoint> points;
    QRect clip;
    QVector<Span> spans;
};

// Both ends are inclusive: rows(10, 19, 10, 19) gives ten spans of ten pixels, the area of a
// rectangle with corners 10 and 20.
QVector<Span> rows(int first, int last, int from, int to)
{
    QVector<Span> spans;
    for (int row = first; row <= last; ++row)
    {
        spans.append({row, from, to});
    }
    return spans;
}

// Covers pixels 0 to 99, so clipped spans end at 99 and not at 100.
const QRect wide(0, 0, 100, 100);

TEST(ScanConverter, PolygonSpansOfSmallShapes)
{
    // A pixel belongs to a shape by its centre. In the right triangle, row 0 is sampled at y =
    // 0.5, where the slanted edge is at x = 3.5, exactly the centre of pixel 3, and that pixel
    // counts as inside.
    const PolygonCase cases[] = {
        {"rectangle: pixel centres inside",
         {{10, 10}, {10, 20}, {20, 20}, {20, 10}},
         wide,
         rows(10, 19, 10, 19)},
        {"rectangle drawn the other way round",
         {{20, 20}, {20, 10}, {10, 10}, {10, 20}},
         wide,
         rows(10, 19, 10, 19)},
        {"right triangle",
         {{0, 0}, {4, 0}, {0, 4}},
         wide,
         {{0, 0, 3}, {1, 0, 2}, {2, 0, 1}, {3, 0, 0}}},
        {"concave: two legs below a bar",
         {{0, 0}, {8, 0}, {8, 4}, {6, 4}, {6, 2}, {2, 2}, {2, 4}, {0, 4}},
         wide,
         {{0, 0, 7}, {1, 0, 7}, {2, 0, 1}, {2, 6, 7}, {3, 0, 1}, {3, 6, 7}}},
        {"clipped to the viewport",
         {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}},
         QRect(0, 0, 3, 3),
         rows(0, 2, 0, 2)},
        {"outside the viewport", {{120, 10}, {130, 10}, {130, 20}, {120, 20}}, wide, {}},
        {"zero area: four equal points", {{7, 7}, {7, 7}, {7, 7}, {7, 7}}, wide, {}},
        {"zero area: a line between pixel centres", {{2, 2}, {9, 6}, {2, 2}}, wide, {}},
        {"two points", {{2, 2}, {9, 9}}, wide, {}},
    };
    // Shared by all cases, so anything left over from one shape would spoil the next.
    ScanConverter converter;
    for (const PolygonCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVector<Span> spans;
        converter.polygonSpans(c.points, c.points.size(), c.clip, spans);
        EXPECT_EQ(spans, c.spans);
    }
}

TEST(ScanConverter, PolygonUsesOnlyThePointsInUse)
{
    // The array grows in blocks; points past the count are stale.
    QVector<QPoint> points = {{0, 0}, {4, 0}, {0, 4}, {90, 90}, {0, 90}};
    QVector<Span> spans;
    ScanConverter().polygonSpans(points, 3, wide, spans);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(spans, (QVector<Span>{{0, 0, 3}, {1, 0, 2}, {2, 0, 1}, {3, 0, 0}}));
}

TEST(ScanConverter, ConvertersShareNoTables)
{
    ScanConverter first;
    ScanConverter second;
    QVector<Span> a, b;
    first.polygonSpans({{0, 0}, {8, 0}, {8, 4}, {6, 4}, {6, 2}, {2, 2}, {2, 4}, {0, 4}}, 8, wide,
                       a);
    second.polygonSpans({{10, 10}, {10, 12}, {12, 12}, {12, 10}}, 4, wide, b);
    QVector<Span> again;
    // Repeats the first shape after the other converter has run; tables common to both would make
    // the results differ.
    first.polygonSpans({{0, 0}, {8, 0}, {8, 4}, {6, 4}, {6, 2}, {2, 2}, {2, 4}, {0, 4}}, 8, wide,
                       again);
    EXPECT_EQ(a, again);
    EXPECT_EQ(b, rows(10, 11, 10, 11));
}

struct EllipseCase
{
    const char* name;
    QPoint corner, opposite;
    QRect clip;
    QVector<Span> spans;
};

TEST(ScanConverter, EllipseSpansByTheMidpointMethod)
{
    // Half-axes are half the corner distance, rounded down: corners (0, 0) and (5, 3) give 2 and 1
    // and so the same spans as (0, 0) and (4, 2). Equal corners give zero half-axes and still one
    // pixel.
    const EllipseCase cases[] = {
        {"flat: half-axes 2 and 1", {0, 0}, {4, 2}, wide, {{0, 1, 3}, {1, 0, 4}, {2, 1, 3}}},
        {"corners in any order", {4, 2}, {0, 0}, wide, {{0, 1, 3}, {1, 0, 4}, {2, 1, 3}}},
        {"circle of radius 2",
         {10, 10},
         {14, 14},
         wide,
         {{10, 11, 13}, {11, 10, 14}, {12, 10, 14}, {13, 10, 14}, {14, 11, 13}}},
        {"odd sizes round the half-axes down",
         {0, 0},
         {5, 3},
         wide,
         {{0, 1, 3}, {1, 0, 4}, {2, 1, 3}}},
        {"clipped at the top left", {-2, -2}, {2, 2}, wide, {{0, 0, 2}, {1, 0, 2}, {2, 0, 1}}},
        {"clipped at the bottom right",
         {97, 97},
         {101, 101},
         wide,
         {{97, 98, 99}, {98, 97, 99}, {99, 97, 99}}},
        {"a click is one pixel", {5, 5}, {5, 5}, wide, {{5, 5, 5}}},
        {"outside the viewport", {200, 200}, {210, 210}, wide, {}},
    };
    ScanConverter converter;
    for (const EllipseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVector<Span> spans;
        converter.ellipseSpans(c.corner, c.opposite, c.clip, spans);
        EXPECT_EQ(spans, c.spans);
    }
}

} // namespace
