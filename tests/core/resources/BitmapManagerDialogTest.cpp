/*
 * Drives the brush builder, BitmapManagerDialogImpl, through its named child widgets and checks
 * the images it holds for each property, the brushes in memory and their files. The fixture saves
 * three brushes and two bitmaps, registers a brush chooser and a colour chooser with
 * CoreResourceTools, and then builds the dialog. Edits stay in the dialog until the update button
 * writes them into the selected brush and saves it, while showing the dialog or selecting a brush
 * reloads the stored images. Clicks that open a modal dialog block, so its answer is arranged
 * before the click. The last test checks the two image conversions without a dialog.
 */
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "BrushTestImages.h"
#include "ModalDialogs.h"
#include "ReadOnlyDirectory.h"
#include "StatusBar.h"
#include "model/SurfelInterface.h"
#include "resources/BitmapManagerDialogImpl.h"
#include "resources/BitmapResourceTool.h"
#include "resources/BrushChooserTool.h"
#include "resources/ColorChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "resources/NewBrushDialogImpl.h"
#include "resources/SelectShapeDialogImpl.h"
#include "services/Configuration.h"

typedef SurfelInterface S;

namespace
{

// ARGB32 stores the colour value exactly as given, so a pixel can be compared with the full 32-bit
// number.
QImage onePixel(QRgb colour)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, colour);
    return image;
}

// Every pixel of an 8-bit grey image, or -1 when they differ or it is no such image.
int uniformGrey(const QImage* image)
{
    if (image == nullptr || image->format() != QImage::Format_Indexed8 || image->isNull())
    {
        return -1;
    }
    const int first = image->pixelIndex(0, 0);
    for (int y = 0; y < image->height(); ++y)
    {
        for (int x = 0; x < image->width(); ++x)
        {
            // The index and the colour shown for it must both match: index 89 has to display grey
            // 89. An image with some other colour table therefore gives -1 even when it looks
            // uniform.
            if (image->pixelIndex(x, y) != first || qGray(image->pixel(x, y)) != first)
            {
                return -1;
            }
        }
    }
    return first;
}

// The brush and bitmap directories of a user, with a brush chooser and a colour chooser
// registered where the builder finds them. Brushes, in menu order: "Big" (a 32 x 32 colour
// bitmap), "Dot" (a one-pixel colour with a mask) and "Full" (colour with mask, position,
// shininess with mask).
class BrushBuilder : public ::testing::Test
{
protected:
    // The values are positions in the chooser's list, which is sorted by name: Big 0, Dot 1, Full
    // 2. A fixture brush with another name would shift them.
    enum BrushId
    {
        big,
        dot,
        full
    };

    void SetUp() override
    {
        // The files must exist before the chooser reads the directory.
        saveBrushes();
        QImage grey(20, 10, QImage::Format_Grayscale8);
        grey.fill(90);
        // The file names also fix the order in the bitmap menus: Colour.png is entry 0 and
        // Ramp.png is entry 1.
        ASSERT_TRUE(makeTestImage(24, 12, 5).save(bitmaps.filePath("Colour.png")));
        ASSERT_TRUE(grey.save(bitmaps.filePath("Ramp.png")));
        Configuration* configuration = Configuration::getInstance();
        configuration->setBrushDirectory(brushes.path());
        configuration->setBitmapDirectory(bitmaps.path());

        colors = std::make_unique<ColorChooserTool>();
        chooser = std::make_unique<BrushChooserTool>(brushes.path());
        chooser->handleBrushDirectoryChanged(brushes.path());
        // saveBrushes() can only end itself when an assertion fails there. This count then stops
        // the test before it works with an incomplete set.
        ASSERT_EQ(chooser->getNofBrushes(), 3);
        // Both tools are registered before the dialog is constructed, because it looks for them in
        // CoreResourceTools.
        CoreResourceTools::getInstance()->setColorChooserTool(colors.get());
        CoreResourceTools::getInstance()->setBrushChooserTool(chooser.get());
        dialog = std::make_unique<BitmapManagerDialogImpl>();
    }

    void TearDown() override
    {
        // Teardown runs against the order of construction: the dialog uses both choosers and must
        // be gone before them.
        dialog.reset();
        chooser.reset();
        colors.reset();
        CoreResourceTools::destroyInstance();
        Configuration::destroyInstance();
        StatusBar::destroyInstance();
    }

    void saveBrushes()
    {
        // One 16 x 16 mask serves brushes and bitmaps of other sizes, since a stored bitmap need
        // not have the size of the brush.
        const QImage mask = makeGreyImage(16, 16, 200);
        Brush big(QStringLiteral("Big"), QSize(32, 32));
        const QImage picture = makeTestImage(32, 32, 1);
        big.setChannel(S::DIFFUSE_COLOR, 1.0f, &picture);
        ASSERT_EQ(big.save(brushes.path()), 1);

        Brush dot(QStringLiteral("Dot"), QSize(16, 16));
        const QImage colour = onePixel(0xFF3050A0u);
        dot.setChannel(S::DIFFUSE_COLOR, 1.0f, &colour);
        dot.setAlphaChannel(S::DIFFUSE_COLOR, &mask);
        ASSERT_EQ(dot.save(brushes.path()), 1);

        Brush full(QStringLiteral("Full"), QSize(8, 8));
        const QImage paint = makeTestImage(8, 8, 2);
        const QImage bump = makeGreyImage(8, 8, 120);
        // At 4 x 4 this bitmap is smaller than the 8 x 8 brush, so a test can tell the stored
        // bitmap from a channel scaled to the brush size.
        const QImage shine = makeTestImage(4, 4, 3);
        full.setChannel(S::DIFFUSE_COLOR, 1.0f, &paint);
        full.setAlphaChannel(S::DIFFUSE_COLOR, &mask);
        full.setChannel(S::POSITION, 1.0f, &bump);
        full.setChannel(S::SHININESS, 1.0f, &shine);
        full.setAlphaChannel(S::SHININESS, &mask);
        ASSERT_EQ(full.save(brushes.path()), 1);
    }

    // Finds a child of the dialog by object name. A wrong name is reported together with that
    // name; the fatal ASSERT form is not available in a function that returns a value.
    template <typename Widget> Widget* widget(const char* name) const
    {
        Widget* found = dialog->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QPushButton* button(const char* name) const { return widget<QPushButton>(name); }

    void chooseProperty(int index) const
    {
        widget<QComboBox>("propertyComboBox")->setCurrentIndex(index);
    }

    void showBrush(BrushId id)
    {
        // Selecting comes first, so the dialog loads this brush when it is shown.
        chooser->setBrushSelected(id);
        dialog->show();
    }

    // Answers the next shape dialog with the shape and slider values.
    void answerShapeDialog(const char* radioButton, int scale, int size)
    {
        // The answer runs while the dialog is open, after this function has returned. The captures
        // are therefore copies, and the name pointer must refer to a string that lives on, such as
        // a literal.
        dialogs.answer<SelectShapeDialogImpl>(
            [=](SelectShapeDialogImpl* shapes)
            {
                shapes->findChild<QRadioButton*>(QString::fromLatin1(radioButton))
                    ->setChecked(true);
                shapes->findChild<QSlider*>("scaleValueSlider")->setValue(scale);
                shapes->findChild<QSlider*>("sizeValueSlider")->setValue(size);
                shapes->accept();
            });
    }

    // Answers the next new-brush dialog; a null name cancels it.
    void answerNewBrushDialog(const char* name, bool copyBitmaps)
    {
        dialogs.answer<NewBrushDialogImpl>(
            [=](NewBrushDialogImpl* newBrush)
            {
                if (name == nullptr)
                {
                    newBrush->reject();
                    return;
                }
                newBrush->findChild<QLineEdit*>("brushNameLineEdit")
                    ->setText(QString::fromLatin1(name));
                newBrush->findChild<QCheckBox*>("copyBitmapsCheckBox")->setChecked(copyBitmaps);
                // Clicking the button instead of calling accept() takes the path of a user,
                // including whatever the dialog does on OK.
                newBrush->findChild<QPushButton*>("okPushButton")->click();
            });
    }

    // The text is written when the box opens, so the string must outlive the click that leads to
    // it. The default button has to be No, so that pressing Enter does not replace a brush.
    void answerQuestion(QMessageBox::StandardButton answer, QString* text)
    {
        dialogs.answer<QMessageBox>(
            [=](QMessageBox* box)
            {
                *text = box->text();
                EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
                box->button(answer)->click();
            });
    }

    // Joins the names and contents of the brush's files in name order, so a changed, added or
    // removed file alters the result. The pattern is a prefix match: "Full" would also collect the
    // files of "Full Copy".
    QByteArray brushFiles(const QString& name) const
    {
        QByteArray all;
        for (const QString& file :
             QDir(brushes.path()).entryList({name + QStringLiteral("*")}, QDir::Files, QDir::Name))
        {
            all += file.toUtf8() + readAll(brushes.filePath(file));
        }
        return all;
    }

    // Reads into a new Brush, so the result shows what is on disk and not what the chooser holds
    // in memory.
    std::unique_ptr<Brush> reload(const QString& name) const
    {
        auto brush = std::make_unique<Brush>();
        EXPECT_EQ(brush->load(brushes.path(), name + QStringLiteral(".kvb")), 1);
        return brush;
    }

    ModalDialogs dialogs;
    // The directories are declared before the tools, so they are removed only after the tools are
    // destroyed.
    QTemporaryDir brushes;
    QTemporaryDir bitmaps;
    std::unique_ptr<ColorChooserTool> colors;
    std::unique_ptr<BrushChooserTool> chooser;
    std::unique_ptr<BitmapManagerDialogImpl> dialog;
};

} // namespace

TEST_F(BrushBuilder, IsBuiltWithItsPropertiesAndBitmapMenus)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Brush Builder Tool"));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->getNofProperties(), 7);
    QComboBox* properties = widget<QComboBox>("propertyComboBox");
    QStringList names;
    for (int i = 0; i < properties->count(); ++i)
    {
        names << properties->itemText(i);
    }
    // This order defines the property numbers used in all these tests, from 0 for the diffuse
    // colour to 6 for the shininess.
    EXPECT_EQ(names, (QStringList{"Diff.Color", "Position", "Spec.Color", "Ambient", "Diffuse",
                                  "Specular", "Shininess"}));
    EXPECT_EQ(dialog->getCurrentProperty(), 0);
    EXPECT_FALSE(button("updateBrushPushButton")->isEnabled());
    EXPECT_TRUE(widget<QLineEdit>("brushNameLineEdit")->isReadOnly());
    EXPECT_EQ(widget<QSpinBox>("brushWidthSpinBox")->maximum(), 999);

    // Only the 8- and 32-bit images are offered, and nothing is taken before a choice.
    for (const char* select : {"propertySelectPushButton", "alphaSelectPushButton"})
    {
        SCOPED_TRACE(select);
        EXPECT_NE(button(select)->menu(), nullptr);
        EXPECT_TRUE(button(select)->isEnabled());
    }
    EXPECT_EQ(dialog->getPropertyBitmapTool()->getNofBitmaps(), 2);
    EXPECT_EQ(dialog->getAlphaBitmapTool()->getBitmapProperties(), 58);
    EXPECT_EQ(dialog->getPropertyBitmapTool()->getBitmapDirectory(), bitmaps.path());
    EXPECT_EQ(dialog->getPropertyImage(0), nullptr);
    EXPECT_EQ(dialog->getAlphaImage(0), nullptr);
}

TEST_F(BrushBuilder, TheConstantButtonFollowsThePropertyKind)
{
    // The rows follow the dialog's property order, because the row number is compared with
    // getCurrentProperty(). Only the two colour properties may take the chooser's colour.
    const struct
    {
        const char* property;
        const char* text;
        bool chooser;
    } cases[] = {{"Diff.Color", "Color", true}, {"Position", "Shape", false},
                 {"Spec.Color", "Color", true}, {"Ambient", "Shape", false},
                 {"Diffuse", "Shape", false},   {"Specular", "Shape", false},
                 {"Shininess", "Shape", false}};
    QComboBox* properties = widget<QComboBox>("propertyComboBox");
    // Backwards, so that each case changes the selection.
    for (int i = 6; i >= 0; --i)
    {
        SCOPED_TRACE(cases[i].property);
        properties->setCurrentIndex(properties->findText(QString::fromLatin1(cases[i].property)));
        EXPECT_EQ(dialog->getCurrentProperty(), i);
        EXPECT_EQ(button("propertyConstPushButton")->text(), QString::fromLatin1(cases[i].text));
        EXPECT_EQ(button("propertyColorChooserPushButton")->isEnabled(), cases[i].chooser);
    }
}

TEST_F(BrushBuilder, ShowingLoadsTheStoredChannelsOfTheSelectedBrush)
{
    showBrush(full);
    EXPECT_EQ(widget<QLineEdit>("brushNameLineEdit")->text(), QStringLiteral("Full"));
    EXPECT_EQ(widget<QSpinBox>("brushWidthSpinBox")->value(), 8);
    EXPECT_EQ(widget<QSpinBox>("brushHeightSpinBox")->value(), 8);
    EXPECT_TRUE(button("updateBrushPushButton")->isEnabled());
    const Brush* brush = chooser->getBrush(full);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        // The dialog counts properties from 0 to 6, while a brush is asked by property constant.
        // This relies on both using the same slot order.
        const int property = Brush::getSlotProperty(i);
        const BrushChannel* channel = brush->getChannel(property);
        const BrushChannel* alpha = brush->getAlphaChannel(property);
        // An image must exist exactly where the brush has a channel. The fatal form also protects
        // the dereferences below.
        ASSERT_EQ(dialog->getPropertyImage(i) != nullptr, channel != nullptr);
        ASSERT_EQ(dialog->getAlphaImage(i) != nullptr, alpha != nullptr);
        if (channel != nullptr)
        {
            // The stored bitmap at its own size, not the channel's components.
            EXPECT_EQ(*dialog->getPropertyImage(i), *channel->getBitmap());
        }
        if (alpha != nullptr)
        {
            EXPECT_EQ(*dialog->getAlphaImage(i), *alpha->getBitmap());
        }
    }
    // Shininess keeps its 4 x 4 bitmap although the brush is 8 x 8.
    EXPECT_EQ(dialog->getPropertyImage(6)->size(), QSize(4, 4));
    EXPECT_FALSE(widget<QLabel>("propertyPixmapLabel")->pixmap().isNull());
    EXPECT_FALSE(widget<QLabel>("alphaPixmapLabel")->pixmap().isNull());
    // Position has a bitmap but no mask, so the mask preview must become empty instead of still
    // showing the one of the diffuse colour.
    chooseProperty(1);
    EXPECT_FALSE(widget<QLabel>("propertyPixmapLabel")->pixmap().isNull());
    EXPECT_TRUE(widget<QLabel>("alphaPixmapLabel")->pixmap().isNull());

    // Another selection reloads the dialog, shown or not.
    dialog->hide();
    // The dialog is hidden here, so the reload has to come from the chooser's selection and not
    // from showing.
    chooser->setBrushSelected(big);
    EXPECT_EQ(widget<QLineEdit>("brushNameLineEdit")->text(), QStringLiteral("Big"));
    EXPECT_EQ(dialog->getPropertyImage(1), nullptr);
    EXPECT_EQ(dialog->getPropertyImage(0)->size(), QSize(32, 32));
}

TEST_F(BrushBuilder, ShowingAgainDropsEditsThatWereNotApplied)
{
    showBrush(full);
    button("propertyClearPushButton")->click();
    button("alphaClearPushButton")->click();
    widget<QSpinBox>("brushWidthSpinBox")->setValue(50);
    // Makes sure the edits took effect; otherwise finding the old image later would prove nothing.
    ASSERT_EQ(dialog->getPropertyImage(0), nullptr);
    // Showing a visible dialog again would do nothing, so it is hidden first.
    dialog->hide();
    dialog->show();
    ASSERT_NE(dialog->getPropertyImage(0), nullptr);
    EXPECT_EQ(*dialog->getPropertyImage(0),
              *chooser->getBrush(full)->getChannel(S::DIFFUSE_COLOR)->getBitmap());
    EXPECT_NE(dialog->getAlphaImage(0), nullptr);
    EXPECT_EQ(widget<QSpinBox>("brushWidthSpinBox")->value(), 8);
}

TEST_F(BrushBuilder, WithoutASelectedBrushThereIsNothingToUpdate)
{
    QTemporaryDir empty;
    // An empty directory leaves the chooser without any brush, and so without a selection.
    chooser->handleBrushDirectoryChanged(empty.path());
    dialog->show();
    EXPECT_TRUE(widget<QLineEdit>("brushNameLineEdit")->text().isEmpty());
    EXPECT_EQ(widget<QSpinBox>("brushWidthSpinBox")->value(), 1);
    EXPECT_EQ(widget<QSpinBox>("brushHeightSpinBox")->value(), 1);
    EXPECT_FALSE(button("updateBrushPushButton")->isEnabled());
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(dialog->getPropertyImage(i), nullptr);
    }
    // The handlers are called directly because the update button is disabled. Without a brush they
    // must return quietly and create no file.
    dialog->handleUpdateBrush();
    dialog->handleFGColorChanged(0xFF00FF00u);
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
}

TEST_F(BrushBuilder, BitmapsFromTheMenusBecomePropertyImagesAndGreyMasks)
{
    showBrush(big);
    chooseProperty(3);
    QMenu* menu = button("propertySelectPushButton")->menu();
    ASSERT_EQ(menu, dialog->getPropertyBitmapTool()->getMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    // The action's data holds the index of the bitmap, which links the menu entry to getBitmap(0)
    // below.
    ASSERT_EQ(menu->actions().at(0)->data().toInt(), 0);
    menu->actions().at(0)->trigger();
    ASSERT_NE(dialog->getPropertyImage(3), nullptr);
    EXPECT_EQ(*dialog->getPropertyImage(3), *dialog->getPropertyBitmapTool()->getBitmap(0));

    // Entry 1 is Ramp.png, the 20 x 10 image filled with grey 90.
    dialog->getAlphaBitmapTool()->setBitmapSelected(1);
    const QImage* mask = dialog->getAlphaImage(3);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->size(), QSize(20, 10));
    EXPECT_EQ(uniformGrey(mask), 89) << "grey 90 through the float weights";
    EXPECT_EQ(dialog->getAlphaImage(0), nullptr) << "only the current property changes";

    // "Use Bitmap Size" takes the current property image's size.
    button("updateBrushPushButton")->setEnabled(false);
    button("applySizePushButton")->click();
    EXPECT_EQ(widget<QSpinBox>("brushWidthSpinBox")->value(), 24);
    EXPECT_EQ(widget<QSpinBox>("brushHeightSpinBox")->value(), 12);
    EXPECT_TRUE(button("updateBrushPushButton")->isEnabled());
}

TEST_F(BrushBuilder, ANewBitmapDirectoryRefillsTheMenusButKeepsTheImages)
{
    showBrush(full);
    // A copy of the image, since the dialog could replace the one behind the pointer when the
    // directory changes.
    const QImage before = *dialog->getPropertyImage(0);
    QTemporaryDir other;
    ASSERT_TRUE(makeTestImage(9, 9, 7).save(other.filePath("Other.png")));
    // Both menus have to follow the setting; one is checked by its number of bitmaps and the other
    // by its directory.
    Configuration::getInstance()->setBitmapDirectory(other.path());
    EXPECT_EQ(dialog->getPropertyBitmapTool()->getNofBitmaps(), 1);
    EXPECT_EQ(dialog->getAlphaBitmapTool()->getBitmapDirectory(), other.path());
    ASSERT_NE(dialog->getPropertyImage(0), nullptr);
    EXPECT_EQ(*dialog->getPropertyImage(0), before);
}

TEST_F(BrushBuilder, ShapesBecomeMasksThroughTheGreyConversion)
{
    showBrush(big);
    // Pairs of slider value and resulting grey. The conversion lands one below each non-zero
    // value, so 255 becomes 254 and 128 becomes 127, while 0 stays 0.
    const std::pair<int, int> cases[] = {{0, 0}, {255, 254}, {128, 127}};
    for (const auto& [scale, grey] : cases)
    {
        SCOPED_TRACE(scale);
        answerShapeDialog("constRadioButton", scale, 100);
        button("alphaShapePushButton")->click();
        EXPECT_EQ(dialog->getAlphaImage(0)->size(), QSize(100, 100));
        EXPECT_EQ(uniformGrey(dialog->getAlphaImage(0)), grey);
    }
    // A cancelled shape changes nothing.
    dialogs.answer<SelectShapeDialogImpl>([](SelectShapeDialogImpl* shapes) { shapes->reject(); });
    button("alphaShapePushButton")->click();
    // 127 is the result of the last case, scale 128, so the rejected dialog left the mask alone.
    EXPECT_EQ(uniformGrey(dialog->getAlphaImage(0)), 127);

    // A shape as the image of a one-component property.
    chooseProperty(4);
    answerShapeDialog("gaussianRadioButton", 255, 100);
    button("propertyConstPushButton")->click();
    ASSERT_NE(dialog->getPropertyImage(4), nullptr);
    // The centre keeps the full 255. As a mask it would be 254, so property images do not go
    // through the grey conversion. Halfway down the left edge the bell has fallen to 0x5F, which
    // is 95.
    EXPECT_EQ(dialog->getPropertyImage(4)->pixel(50, 50), 0xFFFFFFFFu);
    EXPECT_EQ(dialog->getPropertyImage(4)->pixel(0, 50), 0xFF5F5F5Fu);
}

TEST_F(BrushBuilder, TheMaskFromThePropertyIsItsAlpha)
{
    showBrush(big);
    button("getAlphaFromPropertyPushButton")->click();
    EXPECT_EQ(dialog->getAlphaImage(0)->size(), QSize(32, 32));
    // Extraction alone gives 255 for an opaque pixel, as the last test shows. The mask is then
    // converted to grey like any other, which makes it 254.
    EXPECT_EQ(uniformGrey(dialog->getAlphaImage(0)), 254) << "opaque, through the float weights";

    // Without a property image the mask goes too.
    button("propertyClearPushButton")->click();
    button("getAlphaFromPropertyPushButton")->click();
    EXPECT_EQ(dialog->getAlphaImage(0), nullptr);
    EXPECT_TRUE(widget<QLabel>("alphaPixmapLabel")->pixmap().isNull());
}

TEST_F(BrushBuilder, ColoursComeFromTheColourDialogAndTheForeground)
{
    showBrush(big);
    dialogs.answer<QColorDialog>(
        [](QColorDialog* colours)
        {
            colours->setCurrentColor(QColor(10, 20, 30));
            colours->accept();
        });
    button("propertyConstPushButton")->click();
    ASSERT_NE(dialog->getPropertyImage(0), nullptr);
    // A constant colour is stored as a single pixel, whatever the size of the brush.
    EXPECT_EQ(dialog->getPropertyImage(0)->size(), QSize(1, 1));
    // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal, behind an opaque alpha of FF.
    EXPECT_EQ(dialog->getPropertyImage(0)->pixel(0, 0), 0xFF0A141Eu);

    // The dialog starts from the last colour; cancelling keeps the image.
    QColor offered;
    dialogs.answer<QColorDialog>(
        [&offered](QColorDialog* colours)
        {
            offered = colours->currentColor();
            colours->reject();
        });
    button("propertyConstPushButton")->click();
    EXPECT_EQ(offered, QColor(10, 20, 30));
    EXPECT_EQ(dialog->getPropertyImage(0)->pixel(0, 0), 0xFF0A141Eu);

    colors->setFGColor(0xFF808000u);
    chooseProperty(2);
    button("propertyColorChooserPushButton")->click();
    ASSERT_NE(dialog->getPropertyImage(2), nullptr);
    EXPECT_EQ(dialog->getPropertyImage(2)->pixel(0, 0), 0xFF808000u);
    // Not for a property without colour.
    chooseProperty(3);
    // The button is disabled for this property, so the handler is called directly to show that it
    // checks the kind of property itself.
    dialog->handleColorChooserProperty();
    EXPECT_EQ(dialog->getPropertyImage(3), nullptr);
}

TEST_F(BrushBuilder, ClearAllEmptiesEveryProperty)
{
    showBrush(full);
    // With the last property current, images disappearing from the others show that the button is
    // not limited to the current one. The selection itself must stay at 6.
    chooseProperty(6);
    button("updateBrushPushButton")->setEnabled(false);
    button("clearPushButton")->click();
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(dialog->getPropertyImage(i), nullptr);
        EXPECT_EQ(dialog->getAlphaImage(i), nullptr);
    }
    EXPECT_EQ(dialog->getCurrentProperty(), 6);
    EXPECT_TRUE(widget<QLabel>("propertyPixmapLabel")->pixmap().isNull());
    EXPECT_TRUE(button("updateBrushPushButton")->isEnabled());
}

TEST_F(BrushBuilder, UpdateWritesTheImagesIntoTheBrushAndItsFiles)
{
    // Four kinds of edit are combined: the position image is cleared, shininess loses its mask,
    // ambient gets a new image and the size changes. The diffuse colour stays as it was.
    showBrush(full);
    chooseProperty(1);
    button("propertyClearPushButton")->click();
    chooseProperty(6);
    button("alphaClearPushButton")->click();
    chooseProperty(3);
    answerShapeDialog("circleRadioButton", 180, 255);
    button("propertyConstPushButton")->click();
    widget<QSpinBox>("brushWidthSpinBox")->setValue(20);
    widget<QSpinBox>("brushHeightSpinBox")->setValue(10);
    QSignalSpy changed(chooser.get(), &BrushChooserTool::brushChanged);
    button("updateBrushPushButton")->click();

    EXPECT_FALSE(button("updateBrushPushButton")->isEnabled());
    EXPECT_GE(changed.count(), 1);
    const Brush* brush = chooser->getBrush(full);
    EXPECT_EQ(brush->getSize(), QSize(20, 10));
    EXPECT_FALSE(brush->hasChannel(S::POSITION));
    EXPECT_TRUE(brush->hasChannel(S::SHININESS));
    EXPECT_FALSE(brush->hasAlphaChannel(S::SHININESS));
    ASSERT_TRUE(brush->hasChannel(S::AMBIENT_COEFFICIENT));
    // The ambient channel is new, so its size shows which brush size was in force when it was set:
    // 8 x 8 would mean the old one.
    EXPECT_EQ(brush->getChannel(S::AMBIENT_COEFFICIENT)->getSize(), QSize(20, 10))
        << "the size is set before the channels";
    EXPECT_EQ(brush->getChannel(S::DIFFUSE_COLOR)->getSize(), QSize(20, 10));

    const QByteArray definition = readAll(brushes.filePath("Full.kvb"));
    // After the file's marker come the size and the number of channels. Three remain: diffuse
    // colour, ambient and shininess. Position is gone.
    EXPECT_TRUE(definition.startsWith("KVLRBDFT\n20 10\n3\n")) << definition.constData();
    EXPECT_FALSE(definition.contains("FullPosition.bmp"));
    EXPECT_TRUE(definition.contains("\n64 FullAmbient.bmp noalpha\n"));
    EXPECT_TRUE(definition.contains("\n512 FullShininess.bmp noalpha\n"));
    const std::unique_ptr<Brush> stored = reload(QStringLiteral("Full"));
    EXPECT_FALSE(stored->hasChannel(S::POSITION));
    // The circle was requested with scale 180, which is B4 in hexadecimal.
    EXPECT_EQ(stored->getChannel(S::AMBIENT_COEFFICIENT)->getBitmap()->pixel(50, 50), 0xFFB4B4B4u);
}

TEST_F(BrushBuilder, AOnePixelColourBrushFollowsTheForegroundColour)
{
    showBrush(dot);
    const QByteArray bigFiles = brushFiles(QStringLiteral("Big"));
    // No button is clicked: the new foreground colour alone changes the brush, keeps its mask and
    // saves it.
    colors->setFGColor(0xFF11AA22u);
    const Brush* brush = chooser->getBrush(dot);
    EXPECT_EQ(brush->getChannel(S::DIFFUSE_COLOR)->getBitmap()->pixel(0, 0), 0xFF11AA22u);
    EXPECT_TRUE(brush->hasAlphaChannel(S::DIFFUSE_COLOR));
    const std::unique_ptr<Brush> stored = reload(QStringLiteral("Dot"));
    EXPECT_EQ(stored->getChannel(S::DIFFUSE_COLOR)->getBitmap()->pixel(0, 0), 0xFF11AA22u);
    EXPECT_TRUE(stored->hasAlphaChannel(S::DIFFUSE_COLOR));
    EXPECT_EQ(dialog->getPropertyImage(0)->pixel(0, 0), 0xFF11AA22u) << "the builder shows it";

    // Hidden as well; a brush with a larger colour bitmap is left alone.
    dialog->hide();
    chooser->setBrushSelected(big);
    // Taken after Dot was recoloured. The black set below must reach neither the selected Big,
    // whose bitmap is 32 x 32, nor Dot, which is no longer selected.
    const QByteArray dotFiles = brushFiles(QStringLiteral("Dot"));
    const QImage bigBitmap = *chooser->getBrush(big)->getChannel(S::DIFFUSE_COLOR)->getBitmap();
    colors->setFGColor(0xFF000000u);
    EXPECT_EQ(brushFiles(QStringLiteral("Big")), bigFiles);
    EXPECT_EQ(brushFiles(QStringLiteral("Dot")), dotFiles);
    EXPECT_EQ(*chooser->getBrush(big)->getChannel(S::DIFFUSE_COLOR)->getBitmap(), bigBitmap);
}

TEST_F(BrushBuilder, ANewBrushIsAddedSavedAndSelected)
{
    showBrush(full);
    // Without copying, the new brush takes its size from the spin boxes, so these values return as
    // 12 x 6.
    widget<QSpinBox>("brushWidthSpinBox")->setValue(12);
    widget<QSpinBox>("brushHeightSpinBox")->setValue(6);
    answerNewBrushDialog("Fresh One", false);
    button("newBrushPushButton")->click();
    ASSERT_EQ(chooser->getNofBrushes(), 4);
    const Brush* fresh = chooser->getSelectedBrush();
    EXPECT_EQ(fresh->getName(), QStringLiteral("Fresh One"));
    EXPECT_EQ(fresh->getSize(), QSize(12, 6));
    // The copy box was off, so the brush has a size but no channels, although Full was selected.
    EXPECT_EQ(fresh->getNumOfUsedChannels(), 0);
    EXPECT_EQ(reload(QStringLiteral("Fresh One"))->getSize(), QSize(12, 6));
    EXPECT_EQ(widget<QLineEdit>("brushNameLineEdit")->text(), QStringLiteral("Fresh One"));

    // A copy takes the stored channels of the selected brush, not the pending edits.
    chooser->setBrushSelected(full);
    button("propertyClearPushButton")->click();
    answerNewBrushDialog("Full Copy", true);
    button("newBrushPushButton")->click();
    ASSERT_EQ(chooser->getNofBrushes(), 5);
    const std::unique_ptr<Brush> copy = reload(QStringLiteral("Full Copy"));
    EXPECT_EQ(copy->getSize(), QSize(8, 8));
    // The diffuse image was cleared only in the dialog, so the copy still has it.
    EXPECT_TRUE(copy->hasChannel(S::DIFFUSE_COLOR));
    EXPECT_TRUE(copy->hasChannel(S::POSITION));
    EXPECT_TRUE(copy->hasAlphaChannel(S::SHININESS));

    // Cancelled: nothing.
    answerNewBrushDialog(nullptr, false);
    button("newBrushPushButton")->click();
    EXPECT_EQ(chooser->getNofBrushes(), 5);
}

TEST_F(BrushBuilder, ANewBrushNamedLikeAnExistingOneAsksFirst)
{
    showBrush(big);
    const QByteArray before = brushFiles(QStringLiteral("Full"));
    QString question;
    // Two modal dialogs follow one click, first the one for the name and then the question, so
    // both answers have to be ready beforehand.
    answerNewBrushDialog("Full", false);
    answerQuestion(QMessageBox::No, &question);
    button("newBrushPushButton")->click();
    EXPECT_TRUE(question.contains(QStringLiteral("\"Full\""))) << question.toStdString();
    EXPECT_EQ(chooser->getNofBrushes(), 3);
    EXPECT_EQ(brushFiles(QStringLiteral("Full")), before);
    // After No the selection stays on Big, and Full keeps its files byte for byte.
    EXPECT_EQ(chooser->getSelectedBrush(), chooser->getBrush(big));

    // Replacing it changes the listed brush instead of listing the name twice.
    widget<QSpinBox>("brushWidthSpinBox")->setValue(5);
    answerNewBrushDialog("Full", true);
    answerQuestion(QMessageBox::Yes, &question);
    button("newBrushPushButton")->click();
    EXPECT_EQ(chooser->getNofBrushes(), 3);
    EXPECT_EQ(chooser->getSelectedBrush(), chooser->getBrush(full));
    const std::unique_ptr<Brush> stored = reload(QStringLiteral("Full"));
    EXPECT_EQ(stored->getSize(), QSize(32, 32)) << "a copy of Big";
    // Full had a position channel and Big has none, so its absence shows that the old brush was
    // replaced and not merged.
    EXPECT_FALSE(stored->hasChannel(S::POSITION));
    EXPECT_EQ(chooser->getBrush(full)->getSize(), QSize(32, 32));
    EXPECT_EQ(widget<QLineEdit>("brushNameLineEdit")->text(), QStringLiteral("Full"));
}

TEST_F(BrushBuilder, AFailedSaveIsReportedAndKeepsTheOldFiles)
{
    StatusBar* status = StatusBar::getInstance();
    showBrush(full);
    button("propertyClearPushButton")->click();
    // The files are recorded while the cleared image is still only an edit, so they describe the
    // last successful save.
    const QByteArray fullFiles = brushFiles(QStringLiteral("Full"));
    const QByteArray dotFiles = brushFiles(QStringLiteral("Dot"));
    {
        ReadOnlyDirectory readOnly(brushes.path());
        // Everything in this block depends on writes being refused; if the directory could still
        // be written to, the saves would succeed and the checks would mean nothing.
        ASSERT_TRUE(readOnly.isActive());
        button("updateBrushPushButton")->click();
        EXPECT_TRUE(status->getMessage().startsWith(
            QStringLiteral("Could not save the brush \"Full\": cannot write ")))
            << status->getMessage().toStdString();
        // Memory and disk differ after a failed save: the chooser's brush has lost its diffuse
        // colour, while its files keep it.
        EXPECT_FALSE(chooser->getBrush(full)->hasChannel(S::DIFFUSE_COLOR))
            << "the brush in memory has the edit";

        // The message is emptied before each further attempt, so that an earlier error cannot
        // satisfy the next check.
        status->showMessage(QString(), 0);
        chooser->setBrushSelected(dot);
        // Dot has a one-pixel colour, so a new foreground colour makes the dialog save it, this
        // time without success.
        colors->setFGColor(0xFF0000FFu);
        EXPECT_TRUE(
            status->getMessage().startsWith(QStringLiteral("Could not save the brush \"Dot\": ")));

        status->showMessage(QString(), 0);
        answerNewBrushDialog("Another", false);
        button("newBrushPushButton")->click();
        EXPECT_TRUE(status->getMessage().startsWith(
            QStringLiteral("Could not save the brush \"Another\": ")));
    }
    EXPECT_EQ(brushFiles(QStringLiteral("Full")), fullFiles);
    EXPECT_EQ(brushFiles(QStringLiteral("Dot")), dotFiles);
    EXPECT_FALSE(QFile::exists(brushes.filePath("Another.kvb")));
    // Big has a definition and one bitmap, which makes 2. Dot adds a mask, which makes 3. Full has
    // a definition, three bitmaps and two masks, which makes 6.
    EXPECT_EQ(QDir(brushes.path()).entryList(QDir::Files).size(), 2 + 3 + 6)
        << "no temporary files are left";
}

TEST(BrushBuilderImages, GreyConversionAndAlphaExtraction)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    // The table is deliberately no grey ramp: index 0 is white with alpha 40 and index 1 is grey
    // 10. A conversion that copied indices would give 0 and 1 instead of 254 and 9.
    indexed.setColorTable({qRgba(255, 255, 255, 40), qRgb(10, 10, 10)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    QImage colour(3, 1, QImage::Format_ARGB32);
    colour.setPixel(0, 0, qRgba(255, 0, 0, 255));
    // Half-transparent green still gives grey 150, so the grey conversion ignores alpha, while the
    // extraction returns exactly this 128.
    colour.setPixel(1, 0, qRgba(0, 255, 0, 128));
    colour.setPixel(2, 0, qRgba(1, 1, 1, 0));

    const struct
    {
        const char* name;
        QImage source;
        std::vector<int> grey;
        std::vector<int> alpha;
    } cases[] = {
        {"white and black", makeGreyImage(1, 1, 255), {254}, {255}},
        {"black", makeGreyImage(1, 1, 0), {0}, {255}},
        {"grey 1", makeGreyImage(1, 1, 1), {0}, {255}},
        {"grey 100", makeGreyImage(1, 1, 100), {99}, {255}},
        {"palette", indexed, {254, 9}, {40, 255}},
        {"colours", colour, {76, 150, 0}, {255, 128, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each source goes through both conversions, which share the demands on format, size and
        // colour table.
        for (const bool alpha : {false, true})
        {
            const QImage result = alpha ? BitmapManagerDialogImpl::extractAlpha(c.source)
                                        : BitmapManagerDialogImpl::convertToGrey(c.source);
            const std::vector<int>& expected = alpha ? c.alpha : c.grey;
            ASSERT_EQ(result.format(), QImage::Format_Indexed8);
            ASSERT_EQ(result.size(), c.source.size());
            ASSERT_EQ(result.colorCount(), 256);
            // One entry stands for the grey ramp: index 200 must show C8, which is 200, in all
            // three components, with full alpha.
            EXPECT_EQ(result.color(200), 0xFFC8C8C8u);
            for (int x = 0; x < result.width(); ++x)
            {
                EXPECT_EQ(result.pixelIndex(x, 0), expected[static_cast<size_t>(x)])
                    << (alpha ? "alpha " : "grey ") << x;
            }
        }
    }
}
