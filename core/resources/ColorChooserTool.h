#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QRgb>

#include "plugins/ResourceToolInterface.h"
#include "tessalycore_export.h"

class ColorChooserButton;

// The foreground and background colours of the painting tools, shown as two overlapping
// squares on the button's icon. Colours always carry the alpha byte 0xFF.
class TESSALYCORE_EXPORT ColorChooserTool : public ResourceToolInterface
{
    Q_OBJECT

public:
    ColorChooserTool();
    ~ColorChooserTool() override;

    QToolButton* addButtonToToolBar(QToolBar* toolBar) override;
    // The colours have no menu.
    void addMenuToPushButton(QPushButton* button) override;

    QRgb getFGColor() const { return foregroundColor; }
    QRgb getBGColor() const { return backgroundColor; }
    // Stored as given; the icon is repainted and the matching signal emitted.
    void setFGColor(QRgb color);
    void setBGColor(QRgb color);

    const QPixmap& getIcon() const { return icon; }
    QToolButton* getToolButton() const;
    QCursor* getToolCursor() { return &cursor; }

public slots:
    void handleChooseFGColor();
    void handleChooseBGColor();

signals:
    void fgColorChanged(QRgb color);
    void bgColorChanged(QRgb color);

private:
    void updateIcon();
    // Shows the colour dialog; false when it was cancelled.
    bool chooseColor(QRgb* color, const QString& title);

    QRgb foregroundColor = 0xFF000000u;
    QRgb backgroundColor = 0xFFFFFFFFu;
    QPixmap blankIcon;
    QPixmap icon;
    QCursor cursor{Qt::ArrowCursor};
    QPointer<ColorChooserButton> toolButton;
};
