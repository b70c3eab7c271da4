#pragma once

#include <QEvent>
#include <QPoint>
#include <QSize>
#include <QString>

class Object;
class QWidget;
class TessalyWindow;

// The main window on the runnable tree's renderer, tools, formats and brushes, made on first
// use and sized so that the render widget, and with it the picture, has the given size. The
// programs that use it take their main from BenchWindow.cpp, which deletes the window before
// the application goes.
TessalyWindow* benchWindow(QSize viewPort);

// A scan-like blob of n surfels: a sphere with bumps of several sizes, in shuffled order, far
// from the origin and at an odd scale, as scans come.
Object* makeBenchScan(int n);

// The scene becomes the model of the runnable tree's Models/ folder, as File > Open reads it.
void loadBenchModel(QSize viewPort, const QString& file);
// The scene becomes a million-surfel scan, framed, with an empty history.
void loadBenchScan(QSize viewPort);
// A left-button mouse event, as the render widget gets it.
void sendBenchMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons);
