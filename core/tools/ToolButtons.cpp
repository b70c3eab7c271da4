#include "ToolButtons.h"

#include <QToolBar>
#include <QToolButton>

namespace ToolButtons
{

QIcon makeIcon(const QString& normalFile, const QString& disabledFile)
{
    QIcon icon;
    icon.addFile(normalFile, QSize(), QIcon::Normal);
    icon.addFile(disabledFile, QSize(), QIcon::Disabled);
    return icon;
}

QToolButton* addToggleButton(QToolBar* toolBar, const QIcon& icon, const Texts& texts)
{
    QToolButton* button = new QToolButton(toolBar);
    button->setObjectName(texts.objectName);
    button->setIcon(icon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    // A focused button in a group would take the arrow keys, which turn the camera.
    button->setFocusPolicy(Qt::NoFocus);
    button->setText(texts.objectName);
    button->setToolTip(texts.textLabel);
    button->setStatusTip(texts.groupText);
    button->setWhatsThis(texts.whatsThis);
    toolBar->addWidget(button);
    return button;
}

} // namespace ToolButtons
