/*
 * Builds a scroll area and sets window flags only when some are given.
 */
#include "BrushScrollView.h"

BrushScrollView::BrushScrollView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QScrollArea(parent)
{
    setObjectName(QString::fromLatin1(name));
    if (flags != Qt::WindowFlags())
    {
        setWindowFlags(flags);
    }
}
