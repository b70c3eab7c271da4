#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "Brush.h"
#include "plugins/ResourceToolInterface.h"
#include "tessalycore_export.h"

class QAction;
class QMenu;
class ResourceMenu;

// The brushes of the brush directory in a menu, sub-directories as sub-menus, each entry
// showing the brush's preview strip and name. Owns the brushes; the index of a brush is its
// menu id. Announces the selected brush with brushChanged().
class TESSALYCORE_EXPORT BrushChooserTool : public ResourceToolInterface
{
    Q_OBJECT

public:
    explicit BrushChooserTool(const QString& directory);
    ~BrushChooserTool() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    void addMenuToPushButton(QPushButton* button) override;

    int getNofBrushes() const { return static_cast<int>(brushes.size()); }
    Brush* getSelectedBrush() const { return selectedBrush; }
    int getSelectedBrushID() const { return selectedIndex; }
    QString getBrushDirectory() const { return directory; }
    // Null outside 0 .. getNofBrushes() - 1.
    Brush* getBrush(int index) const;
    QMenu* getMenu() const;
    QToolButton* getToolButton() const;

    // Nothing without brushes; an index past the end selects the last brush.
    void setBrushSelected(unsigned index);
    // Takes the brush over, lists it, saves it into its own directory or the brush
    // directory, and selects it. Returns the save's result (1, or -1 when it failed, with the
    // reason in reason when given).
    int addAndSelectBrush(Brush* brush, QString* reason = nullptr);
    // After the brush's channels changed: its menu entry shows the new preview.
    void updateBrushBitmap(Brush* brush);

    // Nothing when all five are as they are; with both show flags off the names are shown.
    void setDisplayParameters(unsigned width, unsigned height, bool showBitmaps, bool showNames,
                              bool withAlpha);
    void getDisplayParameters(unsigned* width, unsigned* height, bool* showBitmaps, bool* showNames,
                              bool* withAlpha) const;

    void emitBrushChanged();

public slots:
    void handleBrushSelected(int id);
    void handleBrushDirectoryChanged(const QString directory);

signals:
    void brushChanged(const Brush* brush);

private:
    void rebuild();
    void addBrushFile(const QString& directory, const QString& fileName, QMenu* into);
    // The menu entry of the brush under its menu id, in the menu it belongs to.
    QAction* insertItem(Brush* brush, QMenu* into);
    void decorateItem(QAction* action, const Brush* brush) const;
    void updateButtons();

    QString directory;
    std::vector<std::unique_ptr<Brush>> brushes;
    // The entry of each brush, by menu id.
    std::vector<QAction*> items;
    std::unique_ptr<ResourceMenu> menu;
    int selectedIndex = -1;
    Brush* selectedBrush = nullptr;

    unsigned previewWidth = 32;
    unsigned previewHeight = 32;
    bool showBitmaps = true;
    bool showNames = true;
    bool previewWithAlpha = true;

    QPointer<QToolButton> toolButton;
    QPointer<QPushButton> pushButton;
};
