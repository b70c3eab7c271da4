/*
 * Paints the icon and the splash picture with a painter supplied by the caller, both built around
 * the same kind of splat patch. The splash lays out its text first, in fixed pixel sizes, and
 * gives the patch the width that is left.
 */
#include "ApplicationImages.h"

#include "PaintStyle.h"
#include "SplatPatch.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

void paintTessalyIcon(QPainter& painter, const QSize& size)
{
    SplatPatchLook look;
    look.rows = 5;
    look.columns = 5;
    look.shadow = Palette::blueDark;
    look.light = Palette::bluePale;
    // The outline scales with the icon: 2 pixels at a width of 64, half a pixel at 16.
    look.outline = size.width() / 32.0;
    paintSplatPatch(painter, QRectF(QPointF(0, 0), size), look);
}

void paintSplash(QPainter& painter, const QSize& size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), QColor(0x85, 0x98, 0xB5));
    // The bottom strip carries the start-up messages in white, so everything stays above it.
    const double pictureHeight = size.height() - 40.0;
    const double margin = 22.0;

    QFont titleFont("DejaVu Sans", 10, QFont::Bold);
    titleFont.setPixelSize(50);
    QFont subtitleFont("DejaVu Sans", 10);
    subtitleFont.setPixelSize(15);
    const QString subtitle = QStringLiteral("point-sampled surface editor");
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);

    // Title and subtitle form one block, centred in the picture area on the left; the
    // subtitle sits below the title's descenders.
    const double gap = titleMetrics.descent() + 2.0;
    const double blockHeight = titleMetrics.ascent() + gap + subtitleMetrics.height();
    // Text is placed by its baseline, hence the added ascent. With a picture height of 260, a
    // block of 90 and an ascent of 46, the baseline is at 85 + 46 = 131.
    const double titleBaseline = 0.5 * (pictureHeight - blockHeight) + titleMetrics.ascent();
    QPainterPath word;
    // A path rather than drawText, so that the letters can be filled and outlined in one call.
    word.addText(QPointF(margin, titleBaseline), titleFont, QStringLiteral("Tessaly"));
    painter.setPen(QPen(Palette::outline, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Palette::cream);
    painter.drawPath(word);

    painter.setFont(subtitleFont);
    painter.setPen(Palette::outline);
    painter.drawText(QPointF(margin + 3.0, titleBaseline + gap + subtitleMetrics.ascent()),
                     subtitle);

    // The wider of the two lines sets where the patch may begin. At a width of 480 and a text edge
    // of 250, the patch runs from 264 to 468, leaving 12 pixels on the right.
    const double textRight =
        margin + std::max(word.boundingRect().width(), subtitleMetrics.horizontalAdvance(subtitle));
    SplatPatchLook look;
    look.rows = 7;
    look.columns = 6;
    look.shadow = Palette::blueDark;
    look.light = Palette::bluePale;
    look.outline = 2.0;
    paintSplatPatch(
        painter,
        QRectF(textRight + 14.0, 14.0, size.width() - textRight - 26.0, pictureHeight - 28.0),
        look);
}
