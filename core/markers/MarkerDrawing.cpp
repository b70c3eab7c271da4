/*
 * Draws a marker's outline and number in XOR mode into the overlay belonging to a widget. Drawing
 * the same marker again with the same position, id, selection and style removes it, so each of
 * these must stay unchanged between the two calls. The drawing itself is handed to the overlay as
 * a function that receives the painter.
 */
#include "MarkerDrawing.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include "WidgetOverlay.h"
#include "plugins/RenderOverlay.h"

namespace MarkerDrawing
{

RenderOverlay* getOverlay(QWidget* w)
{
    if (w == nullptr)
    {
        return nullptr;
    }
    // A render widget's own layer goes first; MarkerManager::watchOverlay() makes the same choice,
    // so it watches the layer that is drawn into.
    if (RenderOverlay* own = RenderOverlay::of(w))
    {
        return own;
    }
    return WidgetOverlay::of(w);
}

void draw(QWidget* w, QPoint p, unsigned int id, bool selected, MarkerInterface::style s)
{
    // Any int may arrive as a style, so the unknown ones leave before an overlay is made for the
    // widget.
    if (s != MarkerInterface::SQUARE && s != MarkerInterface::CIRCLE)
    {
        return;
    }
    RenderOverlay* overlay = getOverlay(w);
    if (overlay == nullptr)
    {
        return;
    }
    QFont font = w->font();
    font.setPointSize(12);
    font.setWeight(QFont::Bold);
    // Smoothed glyph edges would not cancel out when drawn twice.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setUnderline(selected);
    // Five pixels on each side of p plus p itself make 11.
    const QRect box(p.x() - 5, p.y() - 5, 11, 11);
    overlay->drawXor(
        [&](QPainter* painter)
        {
            const auto outline = [&]()
            {
                if (s == MarkerInterface::SQUARE)
                {
                    painter->drawRect(box);
                }
                else
                {
                    painter->drawEllipse(box);
                }
            };
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setBrush(Qt::NoBrush);
            if (selected)
            {
                // A pen of width 0 is cosmetic: one pixel wide under any scaling.
                painter->setPen(QPen(Qt::white, 0));
                outline();
            }
            painter->setPen(QPen(Qt::white, 5));
            outline();
            painter->setFont(font);
            painter->drawText(p.x() + 7, p.y() - 7, QString::number(id));
        });
}

} // namespace MarkerDrawing
