#pragma once

#include <QSize>

class QPainter;

// The icons of the tools' buttons, drawn on the same 32-unit grid as the tool-bar icons.
void paintNavigationIcon(QPainter& painter, const QSize& size);
void paintBuilderIcon(QPainter& painter, const QSize& size);
void paintColorPickerToolIcon(QPainter& painter, const QSize& size);
void paintDaubIcon(QPainter& painter, const QSize& size);
void paintSieveIcon(QPainter& painter, const QSize& size);
void paintLampIcon(QPainter& painter, const QSize& size);
void paintUnfolderIcon(QPainter& painter, const QSize& size);

// What the parameterization's dialog shows while the brush has no bitmap for the chosen
// property: an empty frame of bitmap paper.
void paintDefaultPixmap(QPainter& painter, const QSize& size);

// The light tool's cursor: its hot spot is the picture's centre, so the drawing is centred.
void paintLampCursor(QPainter& painter, const QSize& size);
