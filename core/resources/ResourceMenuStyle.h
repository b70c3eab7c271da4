#pragma once

#include <QProxyStyle>

// Menus of previews and thumbnails: an item's icon is drawn at its own size, to the left of
// the text, instead of squeezed into the small square icon column of ordinary menus.
class ResourceMenuStyle : public QProxyStyle
{
public:
    ResourceMenuStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

    static constexpr int margin = 4;

private:
    // The icon's largest pixmap size, or an empty size for items without an icon.
    static QSize iconSizeOf(const QStyleOption* option);
};
