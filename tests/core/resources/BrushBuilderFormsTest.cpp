/*
 * Drives three brush forms through their named child widgets and checks what the widgets, the
 * dialog results and the drawn shape image then hold. Each SelectShape test gets a fresh dialog:
 * shape() sets the controls and hands back the dialog's image, which the test compares pixel by
 * pixel. The name dialog is fed one text after another and asked to accept it. The last test
 * diverts Qt's messages into a shared list before it touches the base forms, then compares the
 * whole list in the order of the triggers.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>
#include <gtest/gtest.h>

#include "resources/BitmapManagerDialogBase.h"
#include "resources/NewBrushDialogImpl.h"
#include "resources/SelectShapeDialogImpl.h"

namespace
{

constexpr QRgb black = 0xFF000000u;

// The multiplication copies the value into red, green and blue: 77 is 0x4D and gives 0xFF4D4D4D.
// The value must lie in 0 to 255, or it would carry into the neighbouring channels.
QRgb grey(int value)
{
    return 0xFF000000u | static_cast<QRgb>(value) * 0x010101u;
}

template <typename Widget> Widget* child(QWidget* parent, const char* name)
{
    // The search goes by object name and widget type through the whole tree below the parent, so a
    // widget renamed in the form gives null. EXPECT is used because a function that returns a
    // value cannot contain ASSERT; the name is reported before a caller uses the null pointer.
    Widget* widget = parent->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The warnings of the forms' handlers, for as long as it lives.
class WarningCatcher
{
public:
    // Keeps the handler that was installed before, so that the destructor can put it back for
    // later tests.
    WarningCatcher() : previous(qInstallMessageHandler(&WarningCatcher::record)) {}
    ~WarningCatcher() { qInstallMessageHandler(previous); }
    WarningCatcher(const WarningCatcher&) = delete;
    WarningCatcher& operator=(const WarningCatcher&) = delete;

    // Static because a Qt message handler is a plain function without an object to write to. The
    // list therefore outlives each catcher, and a test has to clear it before counting on its
    // contents.
    static QStringList& lines()
    {
        static QStringList caught;
        return caught;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Messages of other types are dropped here and are not passed on to the previous handler.
        if (type == QtWarningMsg)
        {
            lines() << message;
        }
    }

    QtMessageHandler previous;
};

class SelectShape : public ::testing::Test
{
protected:
    // Chooses the shape and the two slider values as a user would.
    const QImage& shape(const char* radioButton, int scale, int size)
    {
        // Checking one radio button unchecks the others of its group, so calls can follow each
        // other in any order. The returned reference is to the dialog's own image; read it before
        // calling shape() again.
        child<QRadioButton>(&dialog, radioButton)->setChecked(true);
        child<QSlider>(&dialog, "scaleValueSlider")->setValue(scale);
        child<QSlider>(&dialog, "sizeValueSlider")->setValue(size);
        return *dialog.getShapeImage();
    }

    static bool allPixels(const QImage& image, QRgb value)
    {
        // Stops at the first pixel that differs. An image without pixels would pass, which is why
        // the first test asserts the size of 100 x 100 beforehand.
        for (int y = 0; y < image.height(); ++y)
        {
            for (int x = 0; x < image.width(); ++x)
            {
                if (image.pixel(x, y) != value)
                {
                    return false;
                }
            }
        }
        return true;
    }

    SelectShapeDialogImpl dialog;
};

} // namespace

TEST_F(SelectShape, StartsAsAFullConstantWithTheSizeOff)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Shape"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(child<QRadioButton>(&dialog, "constRadioButton")->isChecked());
    EXPECT_EQ(child<QSlider>(&dialog, "scaleValueSlider")->value(), 255);
    EXPECT_EQ(child<QSlider>(&dialog, "sizeValueSlider")->value(), 100);
    EXPECT_FALSE(child<QSlider>(&dialog, "sizeValueSlider")->isEnabled());
    EXPECT_FALSE(child<QLabel>(&dialog, "sizeTextLabel")->isEnabled());
    ASSERT_EQ(dialog.getShapeImage()->size(), QSize(100, 100));
    EXPECT_TRUE(allPixels(*dialog.getShapeImage(), grey(255)));
    EXPECT_FALSE(child<QLabel>(&dialog, "shapePixmapLabel")->pixmap().isNull());

    // The slider values are the ones the dialog started with, so the change of shape alone turns
    // the size controls on.
    shape("circleRadioButton", 255, 100);
    EXPECT_TRUE(child<QSlider>(&dialog, "sizeValueSlider")->isEnabled());
    EXPECT_TRUE(child<QLabel>(&dialog, "sizeTextLabel")->isEnabled());
    EXPECT_EQ(child<QPushButton>(&dialog, "PushButton1")->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(child<QPushButton>(&dialog, "PushButton1_2")->text(), QStringLiteral("&Cancel"));
}

TEST_F(SelectShape, DrawsConstantsCirclesAndGaussians)
{
    EXPECT_TRUE(allPixels(shape("constRadioButton", 0, 100), black));
    // A size of 3 still fills the image: the constant shape ignores the size slider.
    EXPECT_TRUE(allPixels(shape("constRadioButton", 77, 3), grey(77)));
    EXPECT_TRUE(allPixels(shape("circleRadioButton", 200, 0), black)) << "no radius at all";

    // At this size the circle spans the image. (50, 1) is about 49 pixels from the middle and
    // inside, while a corner is about 70 away and stays black.
    const QImage& circle = shape("circleRadioButton", 200, 255);
    EXPECT_EQ(circle.pixel(50, 50), grey(200));
    EXPECT_EQ(circle.pixel(50, 1), grey(200)) << "the inscribed circle reaches the edge";
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99)})
    {
        EXPECT_EQ(circle.pixel(corner), black) << corner.x() << ", " << corner.y();
    }

    const QImage& gaussian = shape("gaussianRadioButton", 255, 100);
    EXPECT_EQ(gaussian.pixel(50, 50), grey(255));
    // The edge in the middle of the left side and that of the top have the same value, so the bump
    // falls off equally along both axes. 95 is about 37 % of the 255 at the centre.
    EXPECT_EQ(gaussian.pixel(0, 50), grey(95));
    EXPECT_EQ(gaussian.pixel(50, 0), grey(95));
    // A wider bump falls off more slowly; scale 0 is black everywhere.
    EXPECT_GT(qRed(shape("gaussianRadioButton", 255, 250).pixel(0, 50)), 95);
    EXPECT_TRUE(allPixels(shape("gaussianRadioButton", 0, 100), black));
}

TEST(NewBrushDialog, AcceptsOnlyANameThatCanNameTheBrushFile)
{
    NewBrushDialogImpl dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New brush"));
    QLineEdit* name = child<QLineEdit>(&dialog, "brushNameLineEdit");
    QPushButton* ok = child<QPushButton>(&dialog, "okPushButton");
    EXPECT_FALSE(child<QCheckBox>(&dialog, "copyBitmapsCheckBox")->isChecked());
    EXPECT_FALSE(dialog.isCopyBitmapsChecked());

    // Refused are names that are empty once the blanks are cut off, names with a slash or
    // backslash, and the bare "..". Dots after other characters are accepted.
    const std::pair<const char*, bool> cases[] = {
        {"", false},           {"   ", false},         {"a/b", false},
        {"..", false},         {"back\\slash", false}, {"Dot", true},
        {"  Soft Dot ", true}, {"Wait...", true},
    };
    for (const auto& [text, acceptable] : cases)
    {
        SCOPED_TRACE(text);
        name->setText(QString::fromLatin1(text));
        EXPECT_EQ(ok->isEnabled(), acceptable);
        // Without this reset the Accepted of an earlier case would remain, and an accept() that
        // wrongly did nothing would go unnoticed.
        dialog.setResult(QDialog::Rejected);
        // Return in the name field reaches accept() even while the button is off.
        dialog.accept();
        EXPECT_EQ(dialog.result(), acceptable ? QDialog::Accepted : QDialog::Rejected);
    }
    // The field still holds the text of the last case.
    EXPECT_EQ(dialog.getBrushName(), QStringLiteral("Wait..."));
    name->setText(QStringLiteral("  Soft Dot "));
    EXPECT_EQ(dialog.getBrushName(), QStringLiteral("Soft Dot")) << "blanks around are dropped";
}

TEST(BrushBuilderForms, HandlersThatNobodyProvidesSaySo)
{
    // Has to exist before the forms are used, or their warnings would go to the previous handler.
    WarningCatcher catcher;
    WarningCatcher::lines().clear();
    BitmapManagerDialogBase form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Brush Builder Tool"));
    child<QPushButton>(&form, "clearPushButton")->click();
    // A spin box and a slider signal only a real change, so 20 here and 3 below must differ from
    // the values the forms start with.
    child<QSpinBox>(&form, "brushWidthSpinBox")->setValue(20);
    form.handleShapeProperty();
    SelectShapeDialogBase shapeForm;
    child<QSlider>(&shapeForm, "scaleValueSlider")->setValue(3);
    // Comparing the whole list also fails on a repeated, additional or reordered warning.
    EXPECT_EQ(WarningCatcher::lines(),
              (QStringList{"BitmapManagerDialogBase::handleClearAll(): Not implemented yet!",
                           "BitmapManagerDialogBase::handleSizeChanged(): Not implemented yet!",
                           "BitmapManagerDialogBase::handleShapeProperty(): Not implemented yet!",
                           "SelectShapeDialogBase::handleSliderValueChanged(): Not implemented "
                           "yet!"}));
}
