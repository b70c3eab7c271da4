/*
 * Turns a pixel of the main renderer into a colour and hands it to the colour chooser. Press and
 * move events end in pickFGColor() or pickBGColor(), which both sample through getColorAt(); that
 * renders a frame first if the surfel lists are lacking, then averages the surfels listed for the
 * pixel. The key handler works apart from this: it advances sequenceState through three keys in a
 * fixed order and then draws the picture over the renderer's widget.
 */
#include "ColorPickerTool.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "ColorPickerPicture.h"
#include "MouseButtonState.h"
#include "ToolButtons.h"
#include "model/Scene.h"
#include "model/SurfelInterface.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RenderOverlay.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "resources/ColorChooserTool.h"

namespace
{

const QRgb opaqueBlack = 0xFF000000u;
const int pickingAttributes = FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR;

// The hidden key sequence, each key with exactly Control and Alt held.
const int firstKey = Qt::Key_T;
const int secondKey = Qt::Key_L;
const int thirdKey = Qt::Key_Y;

// Shared by every colour picker: there is one.
int sequenceState = 0;

const QImage& picture()
{
    static const QImage image = ColorPickerPicture::paint();
    return image;
}

} // namespace

ColorPickerTool::ColorPickerTool() = default;

ColorPickerTool::~ColorPickerTool() = default;

void ColorPickerTool::setupColorChooserTool(ColorChooserTool* tool)
{
    colorChooserTool = tool;
}

QToolButton* ColorPickerTool::addButtonToToolBar(QToolBar* toolBar)
{
    ToolButtons::Texts texts;
    texts.objectName = QStringLiteral("Color Picker Tool");
    texts.textLabel = QStringLiteral("Color Picker Tool (<b>C</b>)");
    texts.groupText = QStringLiteral("Pick a color in the image");
    texts.whatsThis = QStringLiteral(
        "<img src=\"Resources/ColorPickerToolIcon.png\"> Click this button to activate the color "
        "picker tool<ul><li>Left button: pick <em>foreground</em> color</li><li>Right button: "
        "pick <em>background</em> color</li></ul>");
    button = ToolButtons::addToggleButton(
        toolBar,
        ToolButtons::makeIcon(QStringLiteral("Resources/ColorPickerToolIcon.png"),
                              QStringLiteral("Resources/ColorPickerToolIcon_disabled.png")),
        texts);
    button->setEnabled(isAvailable());
    return button;
}

bool ColorPickerTool::isAvailable() const
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    return renderer != nullptr && renderer->isInteractive() &&
           Scene::getInstance()->getNofObjects() > 0;
}

// Opaque black also stands for a missing renderer or frame buffer and for a pixel outside the
// frame, so the result alone cannot tell a miss from a black surfel.
QRgb ColorPickerTool::getColorAt(int x, int y)
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    FrameBufferInterface* frameBuffer = renderer != nullptr ? renderer->getFrameBuffer() : nullptr;
    if (frameBuffer == nullptr)
    {
        return opaqueBlack;
    }
    // The surfel lists are the part tested, since the sampling below reads them and not the
    // frame's colours; a valid frame with colours alone is rendered anew.
    if (!frameBuffer->isValid() ||
        (frameBuffer->getAttributes() & FrameBufferInterface::VISIBLE_SURFELS) == 0)
    {
        renderer->renderFrame(pickingAttributes, true);
    }
    // Read after the possible render, so the bounds belong to the frame that gets sampled.
    const QSize size = frameBuffer->getSize();
    if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
    {
        return opaqueBlack;
    }
    const QVector<SurfelInterface*>* surfels = nullptr;
    unsigned int count = 0;
    frameBuffer->getVisibleSurfels(x, y, &surfels, &count);
    if (surfels == nullptr || count == 0)
    {
        return opaqueBlack;
    }
    quint64 sums[4] = {0, 0, 0, 0};
    for (unsigned int i = 0; i < count; ++i)
    {
        const QRgb colour = surfels->at(static_cast<int>(i))->getDiffuseColor();
        for (int channel = 0; channel < 4; ++channel)
        {
            // Channel 0 is alpha at shift 24, then come red at 16, green at 8 and blue at 0. Alpha
            // is averaged like the rest, so the result need not be opaque.
            sums[channel] += (colour >> (24 - 8 * channel)) & 0xFFu;
        }
    }
    QRgb result = 0;
    for (int channel = 0; channel < 4; ++channel)
    {
        // Adding a half makes the cast round to nearest: values 10 and 13 have the mean 11.5,
        // which becomes 12. A channel full of 255 reaches 255.5 and still truncates to 255.
        const double mean = static_cast<double>(sums[channel]) / count + 0.5;
        const QRgb value = std::min<QRgb>(static_cast<QRgb>(mean), 255u);
        result |= value << (24 - 8 * channel);
    }
    return result;
}

unsigned int ColorPickerTool::pickFGColor(int x, int y)
{
    const QRgb colour = getColorAt(x, y);
    if (colorChooserTool)
    {
        colorChooserTool->setFGColor(colour);
    }
    return colour;
}

unsigned int ColorPickerTool::pickBGColor(int x, int y)
{
    const QRgb colour = getColorAt(x, y);
    if (colorChooserTool)
    {
        colorChooserTool->setBGColor(colour);
    }
    return colour;
}

void ColorPickerTool::handleMousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    if (event->button() == Qt::LeftButton)
    {
        pickFGColor(p.x(), p.y());
    }
    else if (event->button() == Qt::RightButton)
    {
        pickBGColor(p.x(), p.y());
    }
}

void ColorPickerTool::handleMouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    const int state = MouseButtonState::of(event);
    // An exact match, unlike the press: with Shift held the state is 1 + 8 = 9, and the drag picks
    // nothing.
    if (state == MouseButtonState::LEFT)
    {
        pickFGColor(p.x(), p.y());
    }
    else if (state == MouseButtonState::RIGHT)
    {
        pickBGColor(p.x(), p.y());
    }
}

void ColorPickerTool::handleKeyPressEvent(QKeyEvent* event)
{
    picture();
    const Qt::KeyboardModifiers held =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool controlAlt = held == (Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (key == firstKey)
    {
        // The state runs 0, 1, 3. The OR keeps progress when this key comes again: 1 stays 1 and 3
        // stays 3, so the last key may still follow.
        sequenceState = controlAlt ? (sequenceState | 1) : 0;
    }
    else if (key == secondKey)
    {
        sequenceState = controlAlt && sequenceState == 1 ? 3 : 0;
    }
    else if (key == thirdKey)
    {
        if (controlAlt && sequenceState == 3)
        {
            showPicture();
        }
        sequenceState = 0;
    }
    else
    {
        // Other keys, the presses of Control and Alt among them, leave the state as it is, so they
        // may come between the steps.
        event->ignore();
        return;
    }
    event->accept();
}

void ColorPickerTool::handleKeyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

void ColorPickerTool::showPicture()
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    QWidget* widget = renderer != nullptr ? renderer->getRendererWidget() : nullptr;
    RenderOverlay* overlay = RenderOverlay::of(widget);
    if (overlay == nullptr)
    {
        return;
    }
    const QRect area = widget->rect();
    // The area is captured by value, so the lambda does not touch the widget. In an area 800 wide,
    // the 96 wide picture starts at (800 - 96) / 2 = 352.
    overlay->drawOpaque(
        [area](QPainter* painter)
        {
            painter->fillRect(area, QColor(40, 60, 90));
            const QImage& image = picture();
            painter->drawImage((area.width() - image.width()) / 2,
                               (area.height() - image.height()) / 2, image);
        });
}
