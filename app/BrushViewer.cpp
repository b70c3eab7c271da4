/*
 * Sets up the brush viewer's form; its brush handler only warns unless overridden.
 */
#include "BrushViewer.h"

#include "ui_BrushViewer.h"

BrushViewer::BrushViewer(QWidget* parent)
    : FormDialog(parent), form(std::make_unique<Ui::BrushViewer>())
{
    form->setupUi(this);
}

// Defined here because deleting the form needs the complete Ui::BrushViewer.
BrushViewer::~BrushViewer() = default;

void BrushViewer::handleSelectedBrushChanged(const Brush*)
{
    warnNotImplemented("BrushViewer", "handleSelectedBrushChanged");
}
