/*
 * Loads the brushes of a directory into a menu and tracks which one is selected. rebuild() is the
 * centre: it drops the brushes, walks the directory through ResourceMenu and selects the first
 * brush loaded. Attaching a button, changing the directory or changing the display parameters
 * leads there, so Brush pointers taken earlier are then invalid and must be fetched again. The
 * constructor loads nothing. A brush's menu id is its index in both brushes and items, so these
 * two vectors must grow together and in the same order.
 */
#include "BrushChooserTool.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "FileTools.h"
#include "ResourceLogging.h"
#include "ResourceMenu.h"

BrushChooserTool::BrushChooserTool(const QString& directory)
    : directory(directory), menu(std::make_unique<ResourceMenu>(QStringLiteral("Brushes")))
{
}

BrushChooserTool::~BrushChooserTool() = default;

QMenu* BrushChooserTool::getMenu() const
{
    return menu->getMenu();
}

QToolButton* BrushChooserTool::addButtonToToolBar(QToolBar* toolBar)
{
    QToolButton* button = new QToolButton(toolBar);
    QIcon icon(QStringLiteral("Resources//BrushChooserToolIcon.png"));
    icon.addFile(QStringLiteral("Resources//BrushChooserToolIcon_disabled.png"), QSize(),
                 QIcon::Disabled);
    button->setIcon(icon);
    button->setText(QStringLiteral("Brush Chooser Tool"));
    button->setToolTip(QStringLiteral("Choose a brush"));
    button->setObjectName(QStringLiteral("Brush Chooser Tool"));
    button->setWhatsThis(
        QStringLiteral("<img src=\"Resources/BrushChooserToolIcon.png\"> Choose a brush."));
    // Without a tool bar the button has no parent, so the caller has to place and delete it.
    if (toolBar != nullptr)
    {
        toolBar->addWidget(button);
    }
    // Set before rebuild(), whose updateButtons() then enables or disables this button too.
    toolButton = button;
    rebuild();
    // The menu opens at once on a press.
    button->setMenu(getMenu());
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

// The button must not be null. The tool does not own it, and the rebuild gives the push button a
// freshly loaded list with the selection back on the first brush.
void BrushChooserTool::addMenuToPushButton(QPushButton* button)
{
    pushButton = button;
    rebuild();
    button->setMenu(getMenu());
}

QToolButton* BrushChooserTool::getToolButton() const
{
    return toolButton;
}

Brush* BrushChooserTool::getBrush(int index) const
{
    return index >= 0 && index < getNofBrushes() ? brushes[static_cast<size_t>(index)].get()
                                                 : nullptr;
}

// Both pointers are QPointers and become null when their button is deleted elsewhere, hence the
// tests.
void BrushChooserTool::updateButtons()
{
    const bool any = !brushes.empty();
    if (toolButton != nullptr)
    {
        toolButton->setEnabled(any);
    }
    if (pushButton != nullptr)
    {
        pushButton->setEnabled(any);
    }
}

void BrushChooserTool::rebuild()
{
    // Nobody may use the old brushes from here on; the new selection is announced at the end.
    selectedIndex = -1;
    // Cleared before brushes, which owns the object, so that getSelectedBrush() cannot return a
    // deleted brush while the directory is walked.
    selectedBrush = nullptr;
    items.clear();
    brushes.clear();
    // The lambda runs for the files found during the walk and appends to brushes, so the order of
    // the walk decides the menu ids.
    const bool walked =
        menu->refill(directory, [this](const QString& from, const QString& fileName, QMenu* into)
                     { addBrushFile(from, fileName, into); });
    if (!walked)
    {
        qCDebug(resourceLog, "BrushChooserTool: rebuild: cannot read %s", qPrintable(directory));
    }
    // After a failed walk nothing is selected, even if some brushes were already listed.
    if (walked && !brushes.empty())
    {
        selectedIndex = 0;
        selectedBrush = brushes.front().get();
    }
    updateButtons();
    // Sent with null when nothing is selected, so receivers have to accept a null brush.
    emit brushChanged(selectedBrush);
}

void BrushChooserTool::addBrushFile(const QString& from, const QString& fileName, QMenu* into)
{
    if (FileTools::getSuffix(fileName) != QLatin1String("kvb"))
    {
        return;
    }
    auto brush = std::make_unique<Brush>();
    // A file that fails to load uses up no id: if the first of two fails, the second becomes brush
    // 0.
    if (brush->load(from, fileName) < 0)
    {
        qCDebug(resourceLog, "BrushChooserTool: rebuild: skipped %s/%s", qPrintable(from),
                qPrintable(fileName));
        return;
    }
    // The id has to be set before insertItem(), which reads it and ties the entry's click to it.
    // The brush is moved into the list last because its pointer is still needed until then.
    brush->setMenuId(getNofBrushes());
    brush->setPopupMenu(into);
    items.push_back(insertItem(brush.get(), into));
    brushes.push_back(std::move(brush));
}

void BrushChooserTool::decorateItem(QAction* action, const Brush* brush) const
{
    action->setIcon(ResourceMenu::pictureIcon(
        showBitmaps ? brush->createPreviewImage(previewWidth, previewHeight, previewWithAlpha)
                    : QImage()));
    action->setText(showNames ? brush->getName() : QString());
}

QAction* BrushChooserTool::insertItem(Brush* brush, QMenu* into)
{
    const int id = brush->getMenuId();
    QAction* action = ResourceMenu::addEntry(into, id);
    decorateItem(action, brush);
    // The entry captures the id and not the brush pointer; handleBrushSelected() looks the brush
    // up and checks the range at the time of the click.
    connect(action, &QAction::triggered, this, [this, id] { handleBrushSelected(id); });
    return action;
}

void BrushChooserTool::setBrushSelected(unsigned index)
{
    const int chosen = ResourceMenu::clampSelection(index, getNofBrushes());
    if (chosen >= 0)
    {
        handleBrushSelected(chosen);
    }
}

int BrushChooserTool::addAndSelectBrush(Brush* brush, QString* reason)
{
    // Taken before the brush is appended, so it is the index the brush will get: with 3 brushes
    // listed, the new one becomes 3.
    const int index = getNofBrushes();
    // A copy of a listed brush may name a sub-menu that a rebuild has deleted since.
    QMenu* popup = brush->getPopupMenu();
    // The old pointer is only compared, never dereferenced, as its menu may be gone.
    // findChildren() searches recursively, so nested sub-menus are found as well, and a null popup
    // also ends in the main menu.
    if (popup != getMenu() && !getMenu()->findChildren<QMenu*>().contains(popup))
    {
        brush->setPopupMenu(getMenu());
    }
    brush->setMenuId(index);
    items.push_back(insertItem(brush, brush->getPopupMenu()));
    // Ownership passes here, so the brush must come from new and must not be in the list already.
    brushes.emplace_back(brush);
    // A failed save does not undo the listing: the brush stays in the menu and is selected, and
    // only the return value tells of the failure.
    const int saved = brush->save(directory, reason);
    if (saved < 0)
    {
        qCDebug(resourceLog, "BrushChooserTool: addAndSelectBrush: cannot save %s",
                qPrintable(brush->getName()));
    }
    updateButtons();
    setBrushSelected(static_cast<unsigned>(index));
    return saved;
}

void BrushChooserTool::updateBrushBitmap(Brush* brush)
{
    const int id = brush != nullptr ? brush->getMenuId() : -1;
    // The id alone is not enough, since a brush outside the list can carry an id that is in range.
    // The pointer comparison keeps such a brush from changing another brush's entry.
    if (id >= 0 && id < getNofBrushes() && brushes[static_cast<size_t>(id)].get() == brush)
    {
        decorateItem(items[static_cast<size_t>(id)], brush);
    }
    // Sent in either case, and with the selected brush, which need not be the argument.
    emitBrushChanged();
}

void BrushChooserTool::setDisplayParameters(unsigned width, unsigned height, bool bitmaps,
                                            bool names, bool withAlpha)
{
    if (width == previewWidth && height == previewHeight && bitmaps == showBitmaps &&
        names == showNames && withAlpha == previewWithAlpha)
    {
        return;
    }
    // An entry with neither picture nor name could not be told apart.
    if (!bitmaps && !names)
    {
        names = true;
    }
    previewWidth = width;
    previewHeight = height;
    showBitmaps = bitmaps;
    showNames = names;
    previewWithAlpha = withAlpha;
    // Loads the brushes again from disk, so channel changes that were not saved are lost and the
    // selection returns to the first brush.
    rebuild();
}

void BrushChooserTool::getDisplayParameters(unsigned* width, unsigned* height, bool* bitmaps,
                                            bool* names, bool* withAlpha) const
{
    *width = previewWidth;
    *height = previewHeight;
    *bitmaps = showBitmaps;
    *names = showNames;
    *withAlpha = previewWithAlpha;
}

void BrushChooserTool::emitBrushChanged()
{
    emit brushChanged(selectedBrush);
}

void BrushChooserTool::handleBrushSelected(int id)
{
    // An id out of range keeps the selection and sends no signal. A valid one is announced even
    // when that brush was already selected.
    if (id < 0 || id >= getNofBrushes())
    {
        return;
    }
    selectedIndex = id;
    selectedBrush = brushes[static_cast<size_t>(id)].get();
    emit brushChanged(selectedBrush);
}

void BrushChooserTool::handleBrushDirectoryChanged(const QString newDirectory)
{
    directory = newDirectory;
    rebuild();
}
