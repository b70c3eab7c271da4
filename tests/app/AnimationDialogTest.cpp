/*
 * Runs the camera's animation dialog against a real scene and renderer, and the frame writer on
 * its own. The dialog tests act through its widgets: they fill in fields, press the animate button
 * and let Qt's event loop turn until the run is over, then compare labels, stored files, the
 * scene's matrix and the renderer's. Scene, configuration and renderer manager are singletons
 * shared with the dialog, so a test can change the scene and see the form follow, or edit the form
 * and see the configuration follow.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <cstring>

#include "AnimationDialogImpl.h"
#include "DialogFixture.h"
#include "FrameWriter.h"
#include "Surfel1.h"
#include "model/Scene.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

// Each test starts with a plate in the scene and an open dialog. A failed ASSERT in SetUp keeps
// the body from running, so the tests can use dialog unchecked.
class AnimationDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(startWithPlate(Surfel1::PROPERTY_DESCRIPTOR));
        // Off the axis, so that turning about it changes the picture.
        Scene::getInstance()->translate(30.0f, 10.0f, 0.0f, true);
        dialog = open<AnimationDialogImpl>("Camera", "Animate...");
        ASSERT_NE(dialog, nullptr);
    }

    template <typename T> T* child(const char* name) const { return childOf<T>(dialog, name); }
    // Setting the text alone does not send returnPressed, so the signal is sent by hand, as if
    // Enter had been pressed.
    void enter(const char* name, const QString& text) const
    {
        QLineEdit* edit = child<QLineEdit>(name);
        edit->setText(text);
        emit edit->returnPressed();
    }
    // A combo box sends activated for a user's choice only, not for setCurrentText, so it is sent
    // here.
    void chooseFramesPerSecond(const QString& text) const
    {
        QComboBox* box = child<QComboBox>("fpsComboBox");
        box->setCurrentText(text);
        emit box->activated(box->currentIndex());
    }
    void store(const QString& directory, const QString& format) const
    {
        enter("directoryLineEdit", directory);
        child<QComboBox>("fileFormatComboBox")->setCurrentText(format);
        child<QCheckBox>("storeAnimationCheckBox")->setChecked(true);
    }
    // Runs the animation to its end.
    bool animate() const
    {
        child<QPushButton>("animatePushButton")->click();
        // The wait turns the event loop, which the run needs to get on. True means just that the
        // run is over, also when a frame failed and ended it early; false comes after 60 seconds.
        return QTest::qWaitFor([this] { return !dialog->isRunning(); }, 60000);
    }
    static QStringList files(const QString& directory)
    {
        // Files only, so a folder that blocks a frame's name is left out; sorted by name, the
        // five-digit numbers come in frame order.
        return QDir(directory).entryList(QDir::Files, QDir::Name);
    }
    // Elements 12, 13 and 14 hold the translation in x, y and z.
    static std::vector<float> sceneMatrix()
    {
        std::vector<float> matrix(16);
        Scene::getInstance()->getTransformationMatrix(matrix.data());
        return matrix;
    }

    AnimationDialogImpl* dialog = nullptr;
};

} // namespace

TEST_F(AnimationDialogTest, TheFormStartsFromTheSceneAndTheViewport)
{
    EXPECT_EQ(dialog->windowTitle(), "Animation");
    const QSize viewport = Configuration::getInstance()->getViewPortSize();
    EXPECT_EQ(child<QLineEdit>("widthLineEdit")->text(), QString::number(viewport.width()));
    EXPECT_EQ(child<QLineEdit>("degreesLineEdit")->text(), "360");
    EXPECT_EQ(child<QLineEdit>("durationLineEdit")->text(), "5");
    EXPECT_EQ(child<QLineEdit>("baseFileNameLineEdit")->text(), "anim");
    EXPECT_EQ(child<QComboBox>("fpsComboBox")->currentText(), "30");
    EXPECT_TRUE(child<QRadioButton>("yAxisRadioButton")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("updateDisplayCheckBox")->isChecked());
    EXPECT_EQ(child<QCheckBox>("continuousCheckBox")->toolTip(), "Smooth 360 degrees rotations");
    const QString z = FormDialog::formatNumber(sceneMatrix()[14]);
    EXPECT_EQ(child<QLineEdit>("startPositionLineEdit")->text(), z);
    // 5 seconds at 30 frames each make the 150. One arg(z) fills both %3 markers, as the zoom
    // starts and ends at the same place by default.
    EXPECT_EQ(child<QLabel>("formatTextLabel")->text(),
              QString("Animating 5 seconds (150 frames) - Dimension: (%1, %2) - Rotation: 360 - "
                      "Zoom: %3 to %3")
                  .arg(viewport.width())
                  .arg(viewport.height())
                  .arg(z));
    EXPECT_EQ(child<QLabel>("pathTextLabel")->text(), "Directory: \"\" - Base File Name: \"anim\"");
    // The scene moved by someone else: the zoom follows.
    Scene::getInstance()->translate(0.0f, 0.0f, -25.0f, true);
    EXPECT_EQ(child<QLineEdit>("endPositionLineEdit")->text(),
              FormDialog::formatNumber(sceneMatrix()[14]));
}

TEST_F(AnimationDialogTest, EditsThatDoNotParseGetTheirValuesBack)
{
    enter("degreesLineEdit", "a lot");
    EXPECT_EQ(child<QLineEdit>("degreesLineEdit")->text(), "360");
    enter("degreesLineEdit", "90");
    EXPECT_EQ(child<QLineEdit>("degreesLineEdit")->text(), "90");
    const QSize viewport = Configuration::getInstance()->getViewPortSize();
    // No number, zero, a negative and one too large: each must bring the old width back.
    for (const char* refused : {"wide", "0", "-3", "100000"})
    {
        enter("widthLineEdit", refused);
        EXPECT_EQ(child<QLineEdit>("widthLineEdit")->text(), QString::number(viewport.width()))
            << refused;
    }
    EXPECT_EQ(Configuration::getInstance()->getViewPortSize(), viewport);
    enter("heightLineEdit", "123");
    EXPECT_EQ(Configuration::getInstance()->getViewPortSize(), QSize(viewport.width(), 123));
    // 5 seconds at 12 frames each make 60, and ticking the store box turns Animating into Storing.
    chooseFramesPerSecond("12");
    child<QCheckBox>("storeAnimationCheckBox")->setChecked(true);
    EXPECT_TRUE(child<QLabel>("formatTextLabel")
                    ->text()
                    .startsWith("Storing 5 seconds (60 frames) - Dimension: "));
}

TEST_F(AnimationDialogTest, ALongDirectoryIsShownShortened)
{
    const QString shortName = "/tmp/frames/of/twenty4ch";
    ASSERT_EQ(shortName.length(), 24);
    enter("directoryLineEdit", shortName);
    EXPECT_EQ(child<QLabel>("pathTextLabel")->text(),
              "Directory: \"/tmp/frames/of/twenty4ch\" - Base File Name: \"anim\"");
    // 25 characters are one too many: the last 22 stay, and with the two dots in front the length
    // is 24 again.
    enter("directoryLineEdit", shortName + "X");
    enter("baseFileNameLineEdit", "turn");
    EXPECT_EQ(child<QLabel>("pathTextLabel")->text(),
              "Directory: ..\"p/frames/of/twenty4chX\" - Base File Name: \"turn\"");
}

// One second at one frame per second: one frame, at the start pose, without a step.
TEST_F(AnimationDialogTest, OneFrameIsTakenAtTheStartPose)
{
    const std::vector<float> before = sceneMatrix();
    enter("durationLineEdit", "1");
    chooseFramesPerSecond("1");
    store(dataPath("frames"), "BMP");
    QDir().mkpath(dataPath("frames"));
    ASSERT_TRUE(animate());
    EXPECT_EQ(files(dataPath("frames")), QStringList({"anim00000.bmp"}));
    // Only the camera's x and y translation go: the animation starts on the viewing axis.
    std::vector<float> expected = before;
    expected[12] = expected[13] = 0.0f;
    // An exact comparison of floats holds here because a single frame applies no turn and no zoom.
    EXPECT_EQ(sceneMatrix(), expected);
    EXPECT_EQ(child<QProgressBar>("animationProgressBar")->value(), 1);
    EXPECT_TRUE(child<QPushButton>("animatePushButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("stopPushButton")->isEnabled());
}

// Every stored frame is the main renderer's picture of its pose, numbered from 0 in five
// digits, also when the display is not updated; the scene ends where the last frame left it,
// and the view shows it.
TEST_F(AnimationDialogTest, StoredFramesAreTheRenderersPicturesOfTheirPoses)
{
    // Five frames have four gaps: the turn is 100 / 4 = 25 degrees from frame to frame, while the
    // zoom goes in fifths, -200 / 5 = -40, and so ends 160 in.
    enter("durationLineEdit", "5");
    chooseFramesPerSecond("1");
    enter("degreesLineEdit", "100");
    const float start = sceneMatrix()[14];
    enter("endPositionLineEdit", FormDialog::formatNumber(start - 200.0f));
    const MyGeomkit::cameraPosition camera = Scene::getInstance()->getCameraPosition();
    Scene* scene = Scene::getInstance();
    for (bool update : {true, false})
    {
        SCOPED_TRACE(update);
        // A folder for each pass, or the first pass's files would make the second look complete.
        const QString frames = dataPath(update ? "updated" : "quiet");
        QDir().mkpath(frames);
        store(frames, "PNG");
        child<QCheckBox>("updateDisplayCheckBox")->setChecked(update);
        // The last pass left the scene elsewhere. The zoom fields follow the scene, so they are
        // filled in after the camera is back.
        scene->setCameraPosition(camera, true);
        enter("startPositionLineEdit", FormDialog::formatNumber(start));
        enter("endPositionLineEdit", FormDialog::formatNumber(start - 200.0f));
        ASSERT_TRUE(animate());
        ASSERT_EQ(files(frames), QStringList({"anim00000.png", "anim00001.png", "anim00002.png",
                                              "anim00003.png", "anim00004.png"}));
        std::vector<float> shown(16);
        RendererManager::getInstance()->getMainRenderer()->getSceneView(shown.data());
        EXPECT_EQ(shown, sceneMatrix());

        // The same poses again, step by step.
        scene->setCameraPosition(camera, false);
        scene->setTranslation(0.0f, 0.0f, start, true);
        QImage previous;
        for (int k = 0; k < 5; ++k)
        {
            SCOPED_TRACE(k);
            if (k > 0)
            {
                scene->translate(0.0f, 0.0f, -200.0f / 5.0f, false);
                scene->rotate(25.0f * 0.017453292f, 0.0f, 1.0f, 0.0f, true);
            }
            // Images of different formats never compare equal in Qt, so both are brought to one
            // format.
            const QImage expected = picture().convertToFormat(QImage::Format_RGB32);
            const QImage stored = QImage(frames + QString("/anim0000%1.png").arg(k))
                                      .convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(stored, expected);
            EXPECT_NE(stored, previous);
            previous = stored;
        }
    }
}

// Without "Update Display" the scene moves but nothing is drawn until the end; with it, every
// frame is drawn.
TEST_F(AnimationDialogTest, UpdateDisplayDecidesWhetherTheFramesAreDrawn)
{
    enter("durationLineEdit", "4");
    chooseFramesPerSecond("1");
    for (bool update : {true, false})
    {
        SCOPED_TRACE(update);
        child<QCheckBox>("updateDisplayCheckBox")->setChecked(update);
        const std::vector<float> before = sceneMatrix();
        // Made anew in each pass, so its count starts at 0; one signal stands for one drawn
        // picture.
        QSignalSpy frames(RendererManager::getInstance(), &RendererManager::mainRendererFPSChanged);
        ASSERT_TRUE(animate());
        EXPECT_NE(sceneMatrix(), before);
        // Without updates, only the view of where the scene ended.
        EXPECT_EQ(frames.count(), update ? 4 : 1);
        std::vector<float> shown(16);
        RendererManager::getInstance()->getMainRenderer()->getSceneView(shown.data());
        EXPECT_EQ(shown, sceneMatrix());
        // A run without updates must not leave the widget with its painting switched off.
        EXPECT_TRUE(RendererManager::getInstance()
                        ->getMainRenderer()
                        ->getRendererWidget()
                        ->updatesEnabled());
    }
}

TEST_F(AnimationDialogTest, StopWorksAtAnyFrameAndOnlyStopTakesInputMeanwhile)
{
    // 100 seconds at 30 frames each make 3000, far more than run before the stop.
    enter("durationLineEdit", "100");
    child<QPushButton>("animatePushButton")->click();
    ASSERT_TRUE(dialog->isRunning());
    for (const char* input : {"widthLineEdit", "degreesLineEdit", "directoryLineEdit"})
    {
        EXPECT_FALSE(child<QLineEdit>(input)->isEnabled()) << input;
    }
    EXPECT_FALSE(child<QPushButton>("animatePushButton")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("fpsComboBox")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("stopPushButton")->isEnabled());
    QProgressBar* progress = child<QProgressBar>("animationProgressBar");
    ASSERT_TRUE(QTest::qWaitFor([progress] { return progress->value() >= 3; }, 30000));
    child<QPushButton>("stopPushButton")->click();
    // Checked without waiting: the run has to end within the click.
    EXPECT_FALSE(dialog->isRunning());
    const int reached = progress->value();
    EXPECT_LT(reached, 3000);
    // Lets the event loop turn a little longer, so a frame still to come would move the bar.
    QTest::qWait(50);
    EXPECT_EQ(progress->value(), reached);
    EXPECT_TRUE(child<QLineEdit>("widthLineEdit")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("stopPushButton")->isEnabled());
    std::vector<float> shown(16);
    RendererManager::getInstance()->getMainRenderer()->getSceneView(shown.data());
    EXPECT_EQ(shown, sceneMatrix());
}

// A frame that cannot be stored stops the animation and says why; the frames before it stay.
TEST_F(AnimationDialogTest, AFrameThatCannotBeStoredStopsTheAnimation)
{
    enter("durationLineEdit", "6");
    chooseFramesPerSecond("1");
    const QString frames = dataPath("frames");
    store(frames, "BMP");
    QDir().mkpath(frames);
    // Frame 2's name is taken by a folder.
    QDir().mkpath(frames + "/anim00002.bmp");
    QString text;
    // Set up before the run, as the box opens while animate() or the wait after it holds this
    // thread.
    dialogs.answer<QMessageBox>(
        [&text](QMessageBox* box)
        {
            text = box->text();
            box->accept();
        });
    ASSERT_TRUE(animate());
    // The run may end before the box has been answered, so its text is waited for apart.
    ASSERT_TRUE(QTest::qWaitFor([&text] { return !text.isEmpty(); }, 10000));
    EXPECT_TRUE(text.startsWith("Frame 2 could not be stored as\n" + frames + "/anim00002.bmp\n"))
        << text.toStdString();
    EXPECT_EQ(files(frames), QStringList({"anim00000.bmp", "anim00001.bmp"}));
    // How far the bar got before the failure came back is left open; it must just not reach the
    // end.
    EXPECT_LT(child<QProgressBar>("animationProgressBar")->value(), 6);
    EXPECT_TRUE(child<QPushButton>("animatePushButton")->isEnabled());
}

// Frames encoded side by side are still written, and announced, in the order they came.
TEST(FrameWriter, WritesInOrderAndStopsAtTheFirstFrameItCannotStore)
{
    QTemporaryDir folder;
    QObject receiver;
    std::vector<int> written;
    std::vector<int> failed;
    // Declared after the receiver and the vectors, so it is destroyed before them, while what its
    // signals use is still there.
    FrameWriter writer(3);
    // Queued, so the lambdas run on this thread, from its event loop, and the vectors need no
    // lock.
    QObject::connect(
        &writer, &FrameWriter::frameWritten, &receiver,
        [&written](int frame) { written.push_back(frame); }, Qt::QueuedConnection);
    QObject::connect(
        &writer, &FrameWriter::frameFailed, &receiver,
        [&failed](int frame, const QString&, const QString&) { failed.push_back(frame); },
        Qt::QueuedConnection);
    // Frames of very different sizes finish encoding out of order.
    QDir().mkpath(folder.path() + "/frame7.png");
    for (int frame = 0; frame < 12; ++frame)
    {
        // Even frames are 600 wide, odd ones 8, so a small frame can be done before the large one
        // ahead of it.
        QImage image(frame % 2 == 0 ? 600 : 8, 300, QImage::Format_RGB32);
        image.fill(qRgb(frame * 20, 100, 50));
        writer.write(frame, image, folder.path() + QString("/frame%1.png").arg(frame), "PNG");
    }
    ASSERT_TRUE(QTest::qWaitFor([&failed] { return !failed.empty(); }, 30000));
    // Gives late signals time to arrive; without it a wrongly written frame 8 could go unseen.
    QTest::qWait(20);
    EXPECT_EQ(written, std::vector<int>({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(failed, std::vector<int>({7}));
    // Frames 8 to 11 were handed in too, but are neither reported nor left waiting.
    EXPECT_EQ(writer.getPending(), 0);
    QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), 7);
    // Taken again once restarted.
    writer.write(20, QImage(4, 4, QImage::Format_RGB32), folder.path() + "/frame20.png", "PNG");
    EXPECT_EQ(writer.getPending(), 0);
    writer.restart();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    writer.write(21, image, folder.path() + "/frame21.png", "PNG");
    ASSERT_TRUE(QTest::qWaitFor([&written] { return written.back() == 21; }, 30000));
    // PNG loses nothing, so the picture read back equals the one handed in.
    EXPECT_EQ(QImage(folder.path() + "/frame21.png").convertToFormat(QImage::Format_RGB32), image);
}
