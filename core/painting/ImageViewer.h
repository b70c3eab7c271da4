#pragma once

#include <QDialog>

#include "tessalycore_export.h"

class QLabel;
class QPixmap;

// Shows one image scaled to the dialog, for looking at what a tool rendered.
class TESSALYCORE_EXPORT ImageViewer : public QDialog
{
    Q_OBJECT

public:
    ImageViewer(QWidget* parent, const char* name);

    void setPixmap(const QPixmap& pixmap);
    QLabel* getPixmapLabel() const { return pixmapLabel; }

private:
    QLabel* pixmapLabel;
};
