#pragma once

#include <QSize>

class QPainter;

// The tool-bar and menu icons, drawn on a 32-unit grid scaled to the requested size.
void paintFileOpenIcon(QPainter& painter, const QSize& size);
void paintFileSaveIcon(QPainter& painter, const QSize& size);
void paintFitToViewIcon(QPainter& painter, const QSize& size);
void paintPreviewRendererIcon(QPainter& painter, const QSize& size);
void paintToolSettingsIcon(QPainter& painter, const QSize& size);
void paintWhatsThisIcon(QPainter& painter, const QSize& size);
// The program paints the two colour squares over its top left corner, so it stays clear.
void paintColorChooserIcon(QPainter& painter, const QSize& size);
void paintBrushChooserIcon(QPainter& painter, const QSize& size);
void paintBitmapManagerIcon(QPainter& painter, const QSize& size);
