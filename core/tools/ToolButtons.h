#pragma once

#include <QIcon>
#include <QString>

#include "tessalycore_export.h"

class QToolBar;
class QToolButton;

// The look every tool's button shares, for the built-in tools and the plug-ins alike.
namespace ToolButtons
{

// An icon with its own picture for the disabled state; a missing file gives no picture.
TESSALYCORE_EXPORT QIcon makeIcon(const QString& normalFile, const QString& disabledFile);

struct Texts
{
    QString objectName;
    // Shown as the tool tip; rich text.
    QString textLabel;
    // Shown in the status bar while the mouse is over the button.
    QString groupText;
    QString whatsThis;
};

// A toggle button at the end of the bar.
TESSALYCORE_EXPORT QToolButton* addToggleButton(QToolBar* toolBar, const QIcon& icon,
                                                const Texts& texts);

} // namespace ToolButtons
