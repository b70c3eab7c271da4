#pragma once

#include <QSize>

class QPainter;

// The selection tool's five shapes, each a marching-ants outline around a pale fill.
void paintEllipseIcon(QPainter& painter, const QSize& size);
void paintLassoIcon(QPainter& painter, const QSize& size);
void paintPolygonIcon(QPainter& painter, const QSize& size);
void paintRectangleIcon(QPainter& painter, const QSize& size);
void paintBrushIcon(QPainter& painter, const QSize& size);
