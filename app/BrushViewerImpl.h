#pragma once

#include <vector>

#include "BrushViewer.h"

class QLabel;
class QWidget;

// Shows the name, size and per-property bitmaps and alpha masks of the brush selected in the
// brush chooser: one column per editable property, the bitmap above, the mask below. Follows
// the chooser also while hidden, and refreshes whenever it is shown.
class BrushViewerImpl : public BrushViewer
{
    Q_OBJECT

public:
    explicit BrushViewerImpl(QWidget* parent = nullptr);

public slots:
    void handleSelectedBrushChanged(const Brush* brush) override;

protected slots:
    void showEvent(QShowEvent* event) override;

private:
    // Widens the header's labels where today's fonts need more room than their places give.
    void fitHeader();
    void refresh();

    int propertyCount;
    QWidget* grid;
    // One label per property and row of the grid; the labels are the grid's children.
    std::vector<QLabel*> names;
    std::vector<QLabel*> bitmaps;
    std::vector<QLabel*> spacers;
    std::vector<QLabel*> alphaBitmaps;
};
