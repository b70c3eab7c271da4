#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSize>

class QPainter;

// One small palette and one outline for every picture, so the icons read as a set on the
// warm tool bar (RGB 220, 205, 180).
namespace Palette
{
const QColor outline(46, 40, 48);
const QColor paper(252, 249, 242);
const QColor paperLine(170, 176, 190);
const QColor amber(236, 168, 58);
const QColor amberDark(196, 124, 34);
const QColor blue(60, 106, 178);
const QColor blueLight(158, 190, 232);
const QColor blueDark(34, 62, 124);
const QColor bluePale(214, 228, 246);
const QColor steel(200, 205, 214);
const QColor slate(84, 90, 104);
const QColor yellow(250, 206, 40);
const QColor red(204, 72, 60);
const QColor cream(246, 234, 206);
} // namespace Palette

// Icons are drawn on a 32-unit grid; this width keeps the outline one crisp dark line at 32
// pixels and scales with larger pictures.
constexpr double outlineWidth = 1.5;

QPen outlinePen(double width = outlineWidth);

// Lets an icon be drawn in grid units whatever size is asked for.
void useIconGrid(QPainter& painter, const QSize& size);

QPainterPath rectPath(const QRectF& rect, double radius = 0.0);

// Fills the path flat and traces it with the dark outline.
void drawOutlined(QPainter& painter, const QPainterPath& path, const QColor& fill);

// A thick stroke with a dark rim: the dark pen underneath shows on both sides of the colour.
void drawRimmedStroke(QPainter& painter, const QPainterPath& path, const QColor& colour,
                      double width);

QPainterPath polygonPath(std::initializer_list<QPointF> corners);

QColor mix(const QColor& from, const QColor& to, double amount);

// The look of an unavailable action: grey, lighter and half transparent.
QImage disabledLook(const QImage& image);
