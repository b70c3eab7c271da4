/*
 * Lets the user build a brush from one bitmap and one alpha mask per editable property. The dialog
 * works on its own copies, kept in propertyImages and alphaImages under the combo box row; the
 * editing handlers change these slots, refresh the labels and enable the update button.
 * handleUpdateBrush() writes all slots into the selected brush, saves it and has the chooser
 * announce it, which loads the dialog again. A new brush is checked against the existing files
 * before it goes to the chooser.
 */
#include "BitmapManagerDialogImpl.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSignalBlocker>

#include "BitmapResourceTool.h"
#include "Brush.h"
#include "BrushChooserTool.h"
#include "ColorChooserTool.h"
#include "CoreResourceTools.h"
#include "NewBrushDialogImpl.h"
#include "ResourceLogging.h"
#include "SelectShapeDialogImpl.h"
#include "StatusBar.h"
#include "model/SurfelInterface.h"
#include "services/Configuration.h"
#include "ui_BitmapManagerDialogBase.h"

namespace
{

// Only images whose pixels the builder can read: 8 and 32 bits, grey or colour.
const BitmapUserData::BitmapProperties builderBitmaps =
    BitmapUserData::DEPTH_8 | BitmapUserData::DEPTH_32 | BitmapUserData::GRAYSCALE |
    BitmapUserData::COLOR;

// A failure stays readable longer than the ordinary messages.
constexpr int failureMessageTimeout = 5000;

// Shows the wait cursor for as long as the object lives, however its scope is left. Override
// cursors form a stack and each push needs one pop; a copy would pop a second time, so copying is
// ruled out.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QList<QRgb> greyColorTable()
{
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
    {
        // The factor 0x010101 puts i into red, green and blue: i = 128 (0x80) gives 0xFF808080, an
        // opaque mid grey.
        table[i] = 0xFF000000u | static_cast<QRgb>(i) * 0x010101u;
    }
    return table;
}

// An 8-bit grey image of the source's size, each pixel the value of the source's colour.
template <typename Value> QImage greyImageOf(const QImage& source, Value value)
{
    QImage grey(source.size(), QImage::Format_Indexed8);
    // A null source has an empty size and ends here, as does an image that cannot be allocated.
    // Callers get a null image back.
    if (grey.isNull())
    {
        return grey;
    }
    // With this table a pixel's index and its grey level are the same number, so a reader that
    // goes through the colours gets the stored value.
    grey.setColorTable(greyColorTable());
    // In these formats a pixel holds an index instead of a colour, so it is looked up in the
    // source's own colour table below.
    const bool indexed = source.format() == QImage::Format_Indexed8 ||
                         source.format() == QImage::Format_Mono ||
                         source.format() == QImage::Format_MonoLSB;
    const QList<QRgb> table = source.colorTable();
    // Every other format is read through its colour values.
    const QImage colours = indexed ? QImage() : source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
    {
        // Each row is fetched on its own because QImage pads rows to 4 bytes: 5 pixels of 8 bits
        // take up 8 bytes.
        uchar* target = grey.scanLine(y);
        const QRgb* line =
            indexed ? nullptr : reinterpret_cast<const QRgb*>(colours.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
        {
            QRgb colour = 0;
            if (indexed)
            {
                // An index past the colour table reads as transparent black.
                const int index = source.pixelIndex(x, y);
                colour = index < table.size() ? table.at(index) : 0u;
            }
            else
            {
                colour = line[x];
            }
            // value() has to stay within 0 to 255, as the cast keeps just the low 8 bits.
            target[x] = static_cast<uchar>(value(colour));
        }
    }
    return grey;
}

} // namespace

BitmapManagerDialogImpl::BitmapManagerDialogImpl(QWidget* parent)
    : BitmapManagerDialogBase(parent), colorImage(1, 1, QImage::Format_ARGB32)
{
    // Reading the bitmap directory twice takes a moment.
    WaitCursor waitCursor;
    // A single opaque black pixel to begin with. It holds the last constant colour chosen, which
    // the colour dialog opens with.
    colorImage.fill(0xFF000000u);

    // Row i of the combo box, slot i of both image lists and Brush::getSlotProperty(i) must mean
    // the same property, so the order of these names matters.
    const QStringList names = SurfelInterface::getEditableProperties();
    nofProperties = static_cast<int>(names.size());
    // The slots start as null pointers, which stand for no image.
    propertyImages.resize(static_cast<size_t>(nofProperties));
    alphaImages.resize(static_cast<size_t>(nofProperties));

    Configuration* configuration = Configuration::getInstance();
    // Two tools read the same directory, so the bitmap picked for the alpha mask is independent of
    // the one picked for the property.
    propertyBitmapTool =
        std::make_unique<BitmapResourceTool>(configuration->getBitmapDirectory(), builderBitmaps);
    alphaBitmapTool =
        std::make_unique<BitmapResourceTool>(configuration->getBitmapDirectory(), builderBitmaps);
    propertyBitmapTool->addMenuToPushButton(form->propertySelectPushButton);
    alphaBitmapTool->addMenuToPushButton(form->alphaSelectPushButton);

    connect(propertyBitmapTool.get(), &BitmapResourceTool::bitmapChanged, this,
            &BitmapManagerDialogImpl::handlePropertyBitmapChanged);
    connect(alphaBitmapTool.get(), &BitmapResourceTool::bitmapChanged, this,
            &BitmapManagerDialogImpl::handleAlphaBitmapChanged);
    if (BrushChooserTool* chooser = getBrushChooser())
    {
        connect(chooser, &BrushChooserTool::brushChanged, this,
                &BitmapManagerDialogImpl::handleSelectedBrushChanged);
    }
    // A new bitmap directory refills the menus; announcing their first bitmaps would replace
    // the images being edited with whatever happens to come first.
    connect(configuration, &Configuration::bitmapDirectoryChanged, this,
            [this](const QString directory)
            {
                for (BitmapResourceTool* tool : {propertyBitmapTool.get(), alphaBitmapTool.get()})
                {
                    // Lasts until the end of this loop pass, so the tool's signals work again once
                    // its menu is refilled.
                    const QSignalBlocker quiet(tool);
                    tool->handleBitmapDirectoryChanged(directory);
                }
            });
    if (ColorChooserTool* colors = CoreResourceTools::getInstance()->getColorChooserTool())
    {
        connect(colors, &ColorChooserTool::fgColorChanged, this,
                &BitmapManagerDialogImpl::handleFGColorChanged);
    }

    // The first item added to an empty combo box becomes current and calls
    // handlePropertySelectionChanged() at once. nofProperties and both image lists must therefore
    // be set up before this line.
    form->propertyComboBox->addItems(names);
    form->propertyComboBox->setCurrentIndex(0);
    currentProperty = 0;
    // Sets the labels and the button text even when setCurrentIndex(0) changed nothing and so sent
    // no signal.
    handlePropertySelectionChanged();
    setUpdateEnabled(false);
}

BitmapManagerDialogImpl::~BitmapManagerDialogImpl() = default;

BrushChooserTool* BitmapManagerDialogImpl::getBrushChooser()
{
    return CoreResourceTools::getInstance()->getBrushChooserTool();
}

// A brush returned from here proves that the chooser exists. handleUpdateBrush() and
// handleFGColorChanged() rely on this when they use getBrushChooser() without a check.
Brush* BitmapManagerDialogImpl::getSelectedBrush()
{
    BrushChooserTool* chooser = getBrushChooser();
    return chooser != nullptr ? chooser->getSelectedBrush() : nullptr;
}

// Null means an empty slot or an index out of range. The list keeps the image, and the pointer
// becomes invalid when the slot is next replaced.
const QImage* BitmapManagerDialogImpl::getPropertyImage(int index) const
{
    return index >= 0 && index < nofProperties ? propertyImages[static_cast<size_t>(index)].get()
                                               : nullptr;
}

const QImage* BitmapManagerDialogImpl::getAlphaImage(int index) const
{
    return index >= 0 && index < nofProperties ? alphaImages[static_cast<size_t>(index)].get()
                                               : nullptr;
}

int BitmapManagerDialogImpl::getPropertyValue(int index) const
{
    return Brush::getSlotProperty(index);
}

// Three brush components make a colour. Any other number counts as a plain value, for which the
// dialog offers a shape instead of a colour.
bool BitmapManagerDialogImpl::isColorProperty(int index) const
{
    return SurfelInterface::getNumOfPropertyBrushComponents(getPropertyValue(index)) == 3;
}

// Weighs red, green and blue and cuts off the fraction: pure red gives 0.3 * 255 = 76.5, stored as
// 76. Alpha plays no part, so a transparent red gives 76 too.
QImage BitmapManagerDialogImpl::convertToGrey(const QImage& source)
{
    return greyImageOf(source,
                       [](QRgb colour)
                       {
                           // The float weights sum to a little less than 1, so white gives 254.
                           const double value = double(0.3f) * qRed(colour) +
                                                double(0.59f) * qGreen(colour) +
                                                double(0.11f) * qBlue(colour);
                           return static_cast<int>(value);
                       });
}

// An RGB image without an alpha channel reads as opaque, so its mask is 255 throughout.
QImage BitmapManagerDialogImpl::extractAlpha(const QImage& source)
{
    return greyImageOf(source, [](QRgb colour) { return qAlpha(colour); });
}

void BitmapManagerDialogImpl::showImage(QLabel* label, const QImage* image)
{
    if (image != nullptr)
    {
        label->setPixmap(QPixmap::fromImage(*image));
    }
    else
    {
        label->clear();
    }
}

void BitmapManagerDialogImpl::setUpdateEnabled(bool enabled)
{
    form->updateBrushPushButton->setEnabled(enabled);
}

void BitmapManagerDialogImpl::showEvent(QShowEvent* event)
{
    // Each show event starts again from the selected brush, so edits not yet written to a brush
    // are dropped.
    loadSelectedBrush();
    BitmapManagerDialogBase::showEvent(event);
}

void BitmapManagerDialogImpl::handleSelectedBrushChanged(const Brush*)
{
    // The chooser's selection is what counts; the argument may be gone already.
    loadSelectedBrush();
}

void BitmapManagerDialogImpl::loadSelectedBrush()
{
    const Brush* brush = getSelectedBrush();
    form->brushNameLineEdit->setReadOnly(true);
    if (brush != nullptr)
    {
        form->brushNameLineEdit->setText(brush->getName());
        form->brushWidthSpinBox->setValue(brush->getSize().width());
        form->brushHeightSpinBox->setValue(brush->getSize().height());
        for (int i = 0; i < nofProperties; ++i)
        {
            const BrushChannel* channel = brush->getChannel(getPropertyValue(i));
            // Deep copies, so edits leave the brush alone until handleUpdateBrush(). A property
            // without a channel empties its slot, and nothing stays behind from the brush shown
            // before.
            propertyImages[static_cast<size_t>(i)] =
                channel != nullptr ? std::make_unique<QImage>(channel->getBitmap()->copy())
                                   : nullptr;
        }
        for (int i = 0; i < nofProperties; ++i)
        {
            const BrushChannel* alpha = brush->getAlphaChannel(getPropertyValue(i));
            // Copied without convertToGrey(), which would lower every nonzero grey level by one at
            // each load, such as 200 to 199.
            alphaImages[static_cast<size_t>(i)] =
                alpha != nullptr ? std::make_unique<QImage>(alpha->getBitmap()->copy()) : nullptr;
        }
        setUpdateEnabled(true);
    }
    else
    {
        form->brushNameLineEdit->clear();
        form->brushWidthSpinBox->setValue(form->brushWidthSpinBox->minimum());
        form->brushHeightSpinBox->setValue(form->brushHeightSpinBox->minimum());
        for (int i = 0; i < nofProperties; ++i)
        {
            propertyImages[static_cast<size_t>(i)].reset();
            alphaImages[static_cast<size_t>(i)].reset();
        }
        // Has to follow the spin boxes: a changed value calls handleSizeChanged(), which enables
        // the button.
        setUpdateEnabled(false);
    }
    // The slots are new but the row is the same, so no combo box signal would refresh the labels.
    handlePropertySelectionChanged();
}

void BitmapManagerDialogImpl::handlePropertySelectionChanged()
{
    const int index = form->propertyComboBox->currentIndex();
    // An empty combo box reports -1.
    if (index < 0 || index >= nofProperties)
    {
        return;
    }
    // Takes only rows that passed the check, so the slot handlers may use it as an index unchecked
    // as long as there is at least one property.
    currentProperty = index;
    showImage(form->propertyPixmapLabel, getPropertyImage(currentProperty));
    showImage(form->alphaPixmapLabel, getAlphaImage(currentProperty));
    const bool color = isColorProperty(currentProperty);
    form->propertyConstPushButton->setText(color ? QStringLiteral("Color")
                                                 : QStringLiteral("Shape"));
    form->propertyColorChooserPushButton->setEnabled(color);
    form->propertyConstPushButton->repaint();
}

void BitmapManagerDialogImpl::handlePropertyBitmapChanged(const QImage* image)
{
    std::unique_ptr<QImage>& slot = propertyImages[static_cast<size_t>(currentProperty)];
    // The copy is finished before the old image is freed, so image may even point at the slot's
    // own one. It also keeps the slot apart from colorImage, which changes later.
    slot = image != nullptr ? std::make_unique<QImage>(image->copy()) : nullptr;
    showImage(form->propertyPixmapLabel, slot.get());
    setUpdateEnabled(true);
}

void BitmapManagerDialogImpl::handleAlphaBitmapChanged(const QImage* image)
{
    std::unique_ptr<QImage>& slot = alphaImages[static_cast<size_t>(currentProperty)];
    // Masks are kept as 8-bit grey whatever format comes in.
    slot = image != nullptr ? std::make_unique<QImage>(convertToGrey(*image)) : nullptr;
    showImage(form->alphaPixmapLabel, slot.get());
    setUpdateEnabled(true);
}

void BitmapManagerDialogImpl::handleClearPropertyBitmap()
{
    // Null takes the usual path, so the label and the update button follow.
    handlePropertyBitmapChanged(nullptr);
}

void BitmapManagerDialogImpl::handleClearAlphaMask()
{
    handleAlphaBitmapChanged(nullptr);
}

void BitmapManagerDialogImpl::handleGetAlphaFromProperty()
{
    const QImage* property = getPropertyImage(currentProperty);
    if (property == nullptr)
    {
        handleAlphaBitmapChanged(nullptr);
        return;
    }
    // The handler runs convertToGrey() over this mask once more, so an opaque pixel comes out of
    // here as 255 and is stored as 254.
    const QImage alpha = extractAlpha(*property);
    handleAlphaBitmapChanged(&alpha);
}

void BitmapManagerDialogImpl::handleConstProperty()
{
    if (isColorProperty(currentProperty))
    {
        const QColor chosen =
            QColorDialog::getColor(QColor::fromRgba(colorImage.pixel(0, 0)), this);
        // A cancelled colour dialog returns an invalid colour; the slot then keeps its image.
        if (!chosen.isValid())
        {
            return;
        }
        colorImage.setPixel(0, 0, chosen.rgb() | 0xFF000000u);
        // A constant colour is a bitmap of one pixel. handleFGColorChanged() tells constant-colour
        // brushes by this size.
        handlePropertyBitmapChanged(&colorImage);
        return;
    }
    SelectShapeDialogImpl dialog(this);
    if (dialog.exec() == QDialog::Accepted)
    {
        // The handler copies the image, so the slot does not depend on the dialog, which is gone
        // after this block.
        handlePropertyBitmapChanged(dialog.getShapeImage());
    }
}

void BitmapManagerDialogImpl::handleColorChooserProperty()
{
    ColorChooserTool* colors = CoreResourceTools::getInstance()->getColorChooserTool();
    if (colors == nullptr || !isColorProperty(currentProperty))
    {
        return;
    }
    // Kept in colorImage as well, so the colour dialog starts from this colour next time.
    colorImage.setPixel(0, 0, colors->getFGColor());
    handlePropertyBitmapChanged(&colorImage);
}

void BitmapManagerDialogImpl::handleShapeAlpha()
{
    SelectShapeDialogImpl dialog(this);
    if (dialog.exec() == QDialog::Accepted)
    {
        handleAlphaBitmapChanged(dialog.getShapeImage());
    }
}

void BitmapManagerDialogImpl::handleClearAll()
{
    for (int i = 0; i < nofProperties; ++i)
    {
        propertyImages[static_cast<size_t>(i)].reset();
        alphaImages[static_cast<size_t>(i)].reset();
    }
    form->propertyPixmapLabel->clear();
    form->alphaPixmapLabel->clear();
    // So far only the dialog's copies are gone; the brush loses its channels when the update
    // button is pressed.
    setUpdateEnabled(true);
}

void BitmapManagerDialogImpl::handleApplySizeFromCurrentBitmap()
{
    // Without an image the size stays as it is. A spin box holds values to its own range, so an
    // image beyond it gives the nearest limit.
    if (const QImage* image = getPropertyImage(currentProperty))
    {
        form->brushWidthSpinBox->setValue(image->width());
        form->brushHeightSpinBox->setValue(image->height());
    }
    setUpdateEnabled(true);
}

void BitmapManagerDialogImpl::handleSizeChanged()
{
    setUpdateEnabled(true);
}

void BitmapManagerDialogImpl::handleUpdateBrush()
{
    Brush* brush = getSelectedBrush();
    if (brush == nullptr)
    {
        return;
    }
    // The channels are built at the brush size, so the size goes first.
    brush->setSize(QSize(form->brushWidthSpinBox->value(), form->brushHeightSpinBox->value()));
    for (int i = 0; i < nofProperties; ++i)
    {
        const int property = getPropertyValue(i);
        // Removed in any case, so that a slot emptied in the dialog disappears from the brush too.
        brush->removeChannel(property);
        if (const QImage* image = getPropertyImage(i))
        {
            // The scale is written as 1.0, whatever the channel had before.
            brush->setChannel(property, 1.0f, image);
        }
    }
    for (int i = 0; i < nofProperties; ++i)
    {
        const int property = getPropertyValue(i);
        brush->removeAlphaChannel(property);
        if (const QImage* image = getAlphaImage(i))
        {
            brush->setAlphaChannel(property, image);
        }
    }
    // A failed save is reported there and does not stop the update: the brush in memory keeps its
    // new contents and is still announced.
    saveBrush(brush);
    // Announces the brush again, which reloads this dialog from it.
    getBrushChooser()->updateBrushBitmap(brush);
    // Comes last, because the reload has just enabled the button.
    setUpdateEnabled(false);
}

void BitmapManagerDialogImpl::handleCreateNewBrush()
{
    NewBrushDialogImpl dialog(this);
    BrushChooserTool* chooser = getBrushChooser();
    if (dialog.exec() != QDialog::Accepted || chooser == nullptr)
    {
        return;
    }
    const QString name = dialog.getBrushName();
    const Brush* selected = chooser->getSelectedBrush();
    std::unique_ptr<Brush> brush;
    // The copy is made from the selected brush itself, so edits in this dialog that were not
    // written yet are not part of it. Otherwise the new brush starts without images, at the size
    // in the spin boxes.
    if (dialog.isCopyBitmapsChecked() && selected != nullptr)
    {
        brush = std::make_unique<Brush>(selected);
        brush->setName(name);
    }
    else
    {
        brush = std::make_unique<Brush>(
            name, QSize(form->brushWidthSpinBox->value(), form->brushHeightSpinBox->value()));
    }
    bool replaced = false;
    // Either the user declined, or a listed brush has already taken over the contents. In both
    // cases the new object is not needed and unique_ptr deletes it.
    if (!replaceExistingBrush(brush.get(), &replaced) || replaced)
    {
        return;
    }
    Brush* added = brush.release();
    QString reason;
    // A negative result is a failure. reportSaveFailure() then reads the brush's name, so the
    // object must still exist after the call.
    if (chooser->addAndSelectBrush(added, &reason) < 0)
    {
        reportSaveFailure(added, reason);
    }
}

// Returns false only when the user refuses to replace the brush. True with *replaced unset means
// that the caller still has to add it: the name is free, or no listed brush belongs to the file
// found. The chooser must exist.
bool BitmapManagerDialogImpl::replaceExistingBrush(Brush* newBrush, bool* replaced)
{
    *replaced = false;
    BrushChooserTool* chooser = getBrushChooser();
    const QString directory = newBrush->getDirectory().isEmpty() ? chooser->getBrushDirectory()
                                                                 : newBrush->getDirectory();
    // canonicalFilePath() is empty for a file that does not exist, which serves as the test for a
    // free name. It also resolves links and relative parts, so different spellings of one path
    // compare equal.
    const QString definition =
        QFileInfo(directory + QLatin1Char('/') + newBrush->getName() + QStringLiteral(".kvb"))
            .canonicalFilePath();
    if (definition.isEmpty())
    {
        return true;
    }
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("New brush"),
        QStringLiteral("A brush named \"%1\" already exists in %2.\nDo you want to replace it?")
            .arg(newBrush->getName(), QDir::toNativeSeparators(directory)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
    {
        return false;
    }
    // The chooser lists the old brush already: it takes the new contents, so that the menu
    // does not show two entries for one set of files.
    for (int id = 0; id < chooser->getNofBrushes(); ++id)
    {
        Brush* listed = chooser->getBrush(id);
        const QString listedDirectory = listed->getDirectory().isEmpty()
                                            ? chooser->getBrushDirectory()
                                            : listed->getDirectory();
        // Files are compared, not names: a brush of the same name in another directory does not
        // match. Nor does a listed brush without a file, as its empty path differs from
        // definition.
        if (QFileInfo(listedDirectory + QLatin1Char('/') + listed->getName() +
                      QStringLiteral(".kvb"))
                .canonicalFilePath() != definition)
        {
            continue;
        }
        // Size first, as in handleUpdateBrush(). Then all channels go, so none of the old brush
        // remains where the new one has nothing.
        listed->setSize(newBrush->getSize());
        listed->removeAllChannels();
        listed->removeAllAlphaChannels();
        for (int slot = 0; slot < Brush::slotCount; ++slot)
        {
            const int property = Brush::getSlotProperty(slot);
            if (const BrushChannel* channel = newBrush->getChannel(property))
            {
                // The scale is carried over with the bitmap.
                listed->setChannel(property, channel->getScale(), channel->getBitmap());
            }
            if (const BrushChannel* alpha = newBrush->getAlphaChannel(property))
            {
                listed->setAlphaChannel(property, alpha->getBitmap());
            }
        }
        saveBrush(listed);
        chooser->updateBrushBitmap(listed);
        // The caller adds and selects nothing once *replaced is set, so the selection is made
        // here.
        chooser->setBrushSelected(static_cast<unsigned>(id));
        *replaced = true;
        break;
    }
    return true;
}

// Recolours the selected brush, saves it and announces it on each change of the foreground colour,
// without waiting for the update button. No selected brush or no diffuse colour channel means
// nothing to do.
void BitmapManagerDialogImpl::handleFGColorChanged(QRgb color)
{
    Brush* brush = getSelectedBrush();
    const BrushChannel* channel =
        brush != nullptr ? brush->getChannel(SurfelInterface::DIFFUSE_COLOR) : nullptr;
    // Only a constant-colour brush follows the foreground colour.
    if (channel == nullptr || channel->getBitmap()->size() != QSize(1, 1))
    {
        return;
    }
    // Read before setChannel() writes the new bitmap; the old channel pointer is not used after
    // that.
    const float scale = channel->getScale();
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.setPixel(0, 0, color);
    brush->setChannel(SurfelInterface::DIFFUSE_COLOR, scale, &pixel);
    saveBrush(brush);
    getBrushChooser()->updateBrushBitmap(brush);
}

// A negative result from save() counts as failure and is reported with its reason. The callers in
// this class ignore the result and carry on with the brush in memory.
bool BitmapManagerDialogImpl::saveBrush(const Brush* brush)
{
    QString reason;
    if (brush->save(getBrushChooser()->getBrushDirectory(), &reason) < 0)
    {
        reportSaveFailure(brush, reason);
        return false;
    }
    return true;
}

void BitmapManagerDialogImpl::reportSaveFailure(const Brush* brush, const QString& reason)
{
    qCDebug(resourceLog, "BitmapManagerDialogImpl: saveBrush: %s: %s", qPrintable(brush->getName()),
            qPrintable(reason));
    // Both texts go into one arg() call, which fills the places in a single pass. With two calls,
    // a brush name containing %2 would be filled in itself.
    StatusBar::getInstance()->showMessage(
        QStringLiteral("Could not save the brush \"%1\": %2").arg(brush->getName(), reason),
        failureMessageTimeout);
}
