#pragma once

#include <QPointer>
#include <memory>

#include "plugins/ResourceToolInterface.h"
#include "tessalycore_export.h"

class BitmapManagerDialogImpl;

// The brush builder's button. The builder is one dialog for the whole program, made on first
// use and kept, hidden or shown, until the tool goes.
class TESSALYCORE_EXPORT BitmapManagerTool : public ResourceToolInterface
{
    Q_OBJECT

public:
    BitmapManagerTool();
    ~BitmapManagerTool() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    // The builder has no menu.
    void addMenuToPushButton(QPushButton* button) override;

    // Makes the builder, which reads the bitmap directory; from then on it follows the brush
    // selection and the foreground colour.
    void readBrushBitmaps();

    // Null until the builder was made.
    BitmapManagerDialogImpl* getDialog() const { return dialog.get(); }
    QToolButton* getToolButton() const;

public slots:
    void handleBitmapManagerDialog();

private:
    QPointer<QToolButton> toolButton;
    std::unique_ptr<BitmapManagerDialogImpl> dialog;
};
