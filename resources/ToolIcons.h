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

// The light tool's cursor: its hot spot is the picture's centre, so the drawing is centred.
void paintLampCursor(QPainter& painter, const QSize& size);
