#pragma once

#include <QObject>

#include "tessalycore_export.h"

class QPushButton;
class QToolBar;
class QToolButton;

// Colours, brushes and bitmaps: a button in the resource tool bar with a menu.
class TESSALYCORE_EXPORT ResourceToolInterface : public QObject
{
    Q_OBJECT

public:
    virtual QToolButton* addButtonToToolBar(QToolBar* toolBar) = 0;
    virtual void addMenuToPushButton(QPushButton* button) = 0;
};
