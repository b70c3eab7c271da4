/*
 * Lays out and draws menu items with a picture in three steps: the bare row, the picture, then the
 * text moved to its right. The base style does the row and the text from copies of the option
 * without the icon, so it never draws the picture itself. Sizing and drawing both use iconSizeOf()
 * and the same margin, and must change together or the text will not fit. Other items go to the
 * base style unchanged.
 */
#include "ResourceMenuStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace
{

// Null for a null option, another option type, an item without an icon, or a separator, sub-menu
// or other special item; callers then use the base style.
const QStyleOptionMenuItem* plainItem(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr || item->icon.isNull() ||
        (item->menuItemType != QStyleOptionMenuItem::Normal &&
         item->menuItemType != QStyleOptionMenuItem::DefaultItem))
    {
        return nullptr;
    }
    return item;
}

} // namespace

ResourceMenuStyle::ResourceMenuStyle() : QProxyStyle()
{
}

QSize ResourceMenuStyle::iconSizeOf(const QStyleOption* option)
{
    const QStyleOptionMenuItem* item = plainItem(option);
    if (item == nullptr)
    {
        return QSize();
    }
    const QList<QSize> sizes = item->icon.availableSizes();
    QSize largest;
    for (const QSize& size : sizes)
    {
        // Takes the larger value of each side: 16x32 and 24x24 give 24x32. The first size replaces
        // the invalid start value.
        largest = largest.isValid() ? largest.expandedTo(size) : size;
    }
    return largest;
}

QSize ResourceMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                          const QSize& size, const QWidget* widget) const
{
    const QSize icon = type == CT_MenuItem ? iconSizeOf(option) : QSize();
    if (!icon.isValid())
    {
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    QStyleOptionMenuItem textOnly = *plainItem(option);
    // Without this the base style would count the icon as well, and its width would be added
    // twice.
    textOnly.icon = QIcon();
    QSize result = QProxyStyle::sizeFromContents(type, &textOnly, size, widget);
    // A picture without a text needs no room for one.
    result.setWidth(textOnly.text.isEmpty() ? icon.width() + 2 * margin
                                            : result.width() + icon.width() + 2 * margin);
    // A 64x48 picture without text makes an item 72 wide and at least 56 high.
    result.setHeight(qMax(result.height(), icon.height() + 2 * margin));
    return result;
}

void ResourceMenuStyle::drawControl(ControlElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const
{
    const QSize icon = element == CE_MenuItem ? iconSizeOf(option) : QSize();
    if (!icon.isValid())
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QStyleOptionMenuItem* item = plainItem(option);
    // The background (and the highlight of the active item) over the whole row first, then
    // the text beside the picture.
    QStyleOptionMenuItem background = *item;
    // With icon and text removed, this pass cannot draw either of them a second time.
    background.icon = QIcon();
    background.text.clear();
    QProxyStyle::drawControl(element, &background, painter, widget);

    const bool active = (item->state & State_Selected) && (item->state & State_Enabled);
    // The icon may return a smaller pixmap than asked for, so the placing below uses the pixmap's
    // own size.
    const QPixmap pixmap = item->icon.pixmap(icon, active ? QIcon::Active : QIcon::Normal);
    const QRect row = item->rect;
    const QPoint corner(row.left() + margin, row.top() + (row.height() - pixmap.height()) / 2);
    painter->drawPixmap(corner, pixmap);

    QStyleOptionMenuItem text = *item;
    text.icon = QIcon();
    // Beside a 64 pixel wide picture the text's row starts 72 pixels further right.
    text.rect = row.adjusted(pixmap.width() + 2 * margin, 0, 0, 0);
    // The icon column's width is already covered by the shifted row; keeping it would indent the
    // text again.
    text.maxIconWidth = 0;
    QProxyStyle::drawControl(element, &text, painter, widget);
}
