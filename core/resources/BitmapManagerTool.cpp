/*
 * Puts a button on a tool bar and opens the one bitmap manager dialog from it. A click reaches
 * handleBitmapManagerDialog, which goes through readBrushBitmaps so that the dialog exists before
 * it is shown. The dialog gets no parent widget and belongs to the tool; the button belongs to its
 * tool bar.
 */
#include "BitmapManagerTool.h"

#include <QIcon>
#include <QToolBar>
#include <QToolButton>

#include "BitmapManagerDialogImpl.h"

BitmapManagerTool::BitmapManagerTool() = default;

BitmapManagerTool::~BitmapManagerTool()
{
    // Closes the dialog while it is still whole; the unique_ptr deletes it after this body.
    if (dialog != nullptr)
    {
        dialog->close();
    }
}

QToolButton* BitmapManagerTool::addButtonToToolBar(QToolBar* toolBar)
{
    QToolButton* button = new QToolButton(toolBar);
    QIcon icon(QStringLiteral("Resources/BitmapManagerToolIcon.png"));
    icon.addFile(QStringLiteral("Resources/BitmapManagerToolIcon_disabled.png"), QSize(),
                 QIcon::Disabled);
    button->setIcon(icon);
    button->setText(QStringLiteral("Bitmap Manager Tool"));
    button->setToolTip(QStringLiteral("Choose a set of bitmaps as brush"));
    button->setObjectName(QStringLiteral("Bitmap  Manager Tool"));
    button->setWhatsThis(QStringLiteral("<img src=\"Resources/BitmapManagerToolIcon.png\"> "
                                        "Choose and combine the resource bitmaps."));
    connect(button, &QToolButton::clicked, this, &BitmapManagerTool::handleBitmapManagerDialog);
    if (toolBar != nullptr)
    {
        toolBar->addWidget(button);
    }
    toolButton = button;
    return button;
}

void BitmapManagerTool::addMenuToPushButton(QPushButton*)
{
}

QToolButton* BitmapManagerTool::getToolButton() const
{
    return toolButton;
}

void BitmapManagerTool::readBrushBitmaps()
{
    // Later calls keep the existing dialog and whatever state it holds.
    if (dialog == nullptr)
    {
        dialog = std::make_unique<BitmapManagerDialogImpl>();
    }
}

void BitmapManagerTool::handleBitmapManagerDialog()
{
    readBrushBitmaps();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
