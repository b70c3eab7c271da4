/*
 * Drives the image export dialog as a user would and checks the files and messages that result.
 * The fixture opens the dialog from the File menu over a prepared scene; helpers then choose
 * formats, press buttons and answer questions. Message boxes and file choosers run inside the
 * click that raises them, so their answers are queued before that click. The last test calls the
 * file writer directly, without window or dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "DialogFixture.h"
#include "FileSizeLimit.h"
#include "ImageExportDialogImpl.h"
#include "ImageFileWriter.h"
#include "ReadOnlyDirectory.h"
#include "Surfel1.h"

namespace
{

class ImageExportDialogTest : public DialogTest
{
protected:
    // A fatal failure in here makes the framework skip the test body, so the tests can use the
    // dialog without checking it again.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(startWithPlate(Surfel1::PROPERTY_DESCRIPTOR));
        dialog = open<ImageExportDialogImpl>("File", "Export image...");
        ASSERT_NE(dialog, nullptr);
    }

    QLineEdit* name() const { return dialog->findChild<QLineEdit*>("fileNameLineEdit"); }
    QComboBox* formats() const { return dialog->findChild<QComboBox*>("fileFormatComboBox"); }
    // Setting the text from code does not emit textActivated, which Qt keeps for choices made by
    // the user. It is sent by hand so that the dialog reacts as it would to a real choice.
    void chooseFormat(const QString& format) const
    {
        formats()->setCurrentText(format);
        emit formats()->textActivated(format);
    }
    void click(const char* button) const { dialog->findChild<QPushButton*>(button)->click(); }
    // Queues the answer to the next message box and notes its title and text before pressing the
    // button with the given label. If no label matches, nothing is pressed.
    void answerOverwrite(const QString& button)
    {
        dialogs.answer<QMessageBox>(
            [this, button](QMessageBox* box)
            {
                boxTitle = box->windowTitle();
                boxText = box->text();
                for (QAbstractButton* b : box->buttons())
                {
                    if (b->text() == button)
                    {
                        b->click();
                    }
                }
            });
    }
    // A file that cannot be opened reads as empty, so comparing with known content also fails when
    // the file is gone.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ImageExportDialogImpl* dialog = nullptr;
};

} // namespace

TEST_F(ImageExportDialogTest, TheFormStartsWithQtsFormatsAndQuality)
{
    EXPECT_EQ(dialog->windowTitle(), "Export Image");
    EXPECT_EQ(name()->text(), "");
    ASSERT_GT(formats()->count(), 0);
    EXPECT_EQ(formats()->currentIndex(), 0);
    EXPECT_TRUE(formats()->findText("PNG") >= 0);
    QSlider* quality = dialog->findChild<QSlider*>("qualitySlider");
    QLabel* shown = dialog->findChild<QLabel*>("currentQualityTextLabel");
    EXPECT_EQ(quality->value(), 75);
    EXPECT_EQ(shown->text(), "75");
    quality->setValue(40);
    EXPECT_EQ(shown->text(), "40");
    QCheckBox* standard = dialog->findChild<QCheckBox*>("defaultQualityCheckBox");
    EXPECT_FALSE(standard->isChecked());
    // With the standard quality switched on, the slider and its number have no say and must both
    // be greyed out.
    standard->setChecked(true);
    EXPECT_FALSE(quality->isEnabled());
    EXPECT_FALSE(shown->isEnabled());
}

TEST_F(ImageExportDialogTest, TheFileNameFollowsTheFormatsSuffix)
{
    chooseFormat("PNG");
    EXPECT_EQ(name()->text(), "");
    name()->setText(dataPath("shot"));
    name()->setFocus();
    // Return in the name field completes the suffix and must not press the dialog's default
    // button. The second Return shows that a complete name is left alone.
    QTest::keyClick(name(), Qt::Key_Return);
    EXPECT_EQ(name()->text(), dataPath("shot.png"));
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(name(), Qt::Key_Return);
    EXPECT_EQ(name()->text(), dataPath("shot.png"));
    chooseFormat("BMP");
    EXPECT_EQ(name()->text(), dataPath("shot.bmp"));

    dialogs.answer<QFileDialog>(
        [this](QFileDialog* chooser)
        {
            EXPECT_EQ(chooser->nameFilters(), QStringList({"*.bmp"}));
            // The chosen name has no suffix, so the one of the current format must be added to it.
            chooser->selectFile(dataPath("browsed"));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(chooser, "accept");
        });
    click("browsePushButton");
    EXPECT_EQ(name()->text(), dataPath("browsed.bmp"));
}

// The picture saved is the one shown, and Qt reads it back.
TEST_F(ImageExportDialogTest, TheExportedImageIsThePicture)
{
    chooseFormat("PNG");
    name()->setText(dataPath("picture.png"));
    click("buttonApply");
    EXPECT_TRUE(dialog->isVisible());
    const QImage saved(dataPath("picture.png"));
    ASSERT_FALSE(saved.isNull());
    // QImage counts pictures of different pixel formats as unequal, so both sides are brought to
    // one format first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              picture().convertToFormat(QImage::Format_RGB32));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList({"picture.png", "plate.tly"}));
}

TEST_F(ImageExportDialogTest, OkClosesAlsoWhenTheOverwriteIsDeclined)
{
    QFile old(dataPath("old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // These bytes are no image, so a readable picture under this name later proves that the file
    // was replaced.
    old.write("old");
    old.close();
    chooseFormat("PNG");
    name()->setText(dataPath("old.png"));
    answerOverwrite("No");
    click("buttonOk");
    EXPECT_EQ(boxTitle, "File exists");
    EXPECT_EQ(boxText, "The file\n" + dataPath("old.png") +
                           "\nalready exists! Do you want to overwrite it?");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(contents(dataPath("old.png")), "old");

    // OK has hidden the dialog; it is shown again to try the other answer.
    dialog->show();
    answerOverwrite("Yes");
    click("buttonApply");
    EXPECT_FALSE(QImage(dataPath("old.png")).isNull());

    // An empty name saves nothing and still closes.
    name()->clear();
    click("buttonOk");
    EXPECT_FALSE(dialog->isVisible());
}

// A write that fails says why and leaves the file that was there as it was.
TEST_F(ImageExportDialogTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    const QString folder = dataPath("folder");
    QDir().mkpath(folder);
    const QString target = folder + "/shot.png";
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // arrange() sets up the obstacle and returns a guard that removes it. The guards have
    // different types, but a shared_ptr<void> still destroys the object it was made from
    // correctly.
    struct Case
    {
        const char* name;
        const char* format;
        std::function<std::shared_ptr<void>()> arrange;
    };
    const Case cases[] = {
        {"a read-only folder", "PNG",
         [folder]
         {
             auto guard = std::make_shared<ReadOnlyDirectory>(folder);
             // If the folder stayed writable, the export would succeed and this case would test
             // nothing.
             EXPECT_TRUE(guard->isActive());
             return std::static_pointer_cast<void>(guard);
         }},
        {"a full disk", "BMP",
         [] { return std::static_pointer_cast<void>(std::make_shared<FileSizeLimit>(64)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        chooseFormat(c.format);
        name()->setText(target);
        std::shared_ptr<void> arranged = c.arrange();
        QString text;
        // Two boxes come up in turn, so two answers are queued in the same order: first the
        // overwrite question, then the report of the failure.
        answerOverwrite("Yes");
        dialogs.answer<QMessageBox>(
            [&text](QMessageBox* box)
            {
                text = box->text();
                box->accept();
            });
        click("buttonApply");
        // Dropping the guard ends the obstacle before the results are read and the next case
        // begins.
        arranged.reset();
        EXPECT_TRUE(text.startsWith("The image could not be saved as\n" + target))
            << text.toStdString();
        // The text must go on after the fixed words and the path, which is where the reason
        // stands.
        EXPECT_GT(text.length(), ("The image could not be saved as\n" + target + "\n").length());
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"shot.png"}));
    }
}

// The unknown format and the null image must both be refused before anything appears in the
// folder. The last write uses the same image and folder with a known format, so the refusals
// cannot have come from those.
TEST(ImageFileWriter, AFormatThatCannotBeWrittenTouchesNoFile)
{
    QTemporaryDir folder;
    const QString target = folder.path() + "/shot.nope";
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QString reason;
    EXPECT_FALSE(ImageFileWriter::write(image, target, "NOPE", -1, &reason));
    EXPECT_TRUE(reason.startsWith("NOPE cannot store this image")) << reason.toStdString();
    EXPECT_FALSE(ImageFileWriter::write(QImage(), target, "PNG", -1, &reason));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(ImageFileWriter::write(image, target, "PNG", 50, &reason));
    EXPECT_EQ(QImage(target, "PNG").convertToFormat(QImage::Format_RGB32), image);
}
