#pragma once

#include <QSize>

class QPainter;

// The Undo and Redo icons: a curved arrow turning back, and its mirror image going on.
void paintUndoIcon(QPainter& painter, const QSize& size);
void paintRedoIcon(QPainter& painter, const QSize& size);
