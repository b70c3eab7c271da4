#pragma once

#include <QSize>

class QPainter;

// The window icon and the start-up picture.
void paintTessalyIcon(QPainter& painter, const QSize& size);
void paintSplash(QPainter& painter, const QSize& size);
