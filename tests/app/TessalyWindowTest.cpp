/*
 * Drives a complete main window on small test plug-ins and checks what a user would notice:
 * messages, titles, enabled commands, the scene and the picture. Most tests start the window,
 * write scene files into a temporary data directory, run a command and compare the window with the
 * Scene, Configuration and RendererManager singletons. Dialogs and message boxes block the command
 * that opens them, so their answers are prepared before the command runs, and the recorded titles
 * and texts are read afterwards. The current file filter is state that lasts between commands: it
 * decides how a path is read and whether Save knows its format.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "WindowFixture.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

// These must match the window's filter texts exactly. The first two name one format each; the
// third leaves the format to be found by probing the contents.
const QString tly = QStringLiteral("Tessaly Scene (*.tly)");
const QString slf = QStringLiteral("Surfel List File (*.slf)");
const QString all = QStringLiteral("All supported files (*.*)");

// A missing action is reported as a failure besides counting as disabled. Otherwise a check that a
// command is disabled would pass on a misspelt name.
bool enabled(TessalyWindow* window, const char* action)
{
    QAction* a = window->findChild<QAction*>(action);
    EXPECT_NE(a, nullptr) << action;
    return a != nullptr && a->isEnabled();
}

// Messages contain the shortened name, and how much is cut depends on the length of the temporary
// path. The expectations therefore use the window's own function, whose rule has its own test
// below.
QString display(const QString& path)
{
    return TessalyWindow::getDisplayName(path);
}

} // namespace

// Sixteen characters are the longest name shown whole. With seventeen, the last fourteen follow
// two dots, so "abc" is lost and the result is sixteen long again, not counting the quotes.
TEST(DisplayName, ShortNamesWholeLongNamesByTheirEnd)
{
    EXPECT_EQ(TessalyWindow::getDisplayName("abcdefghijklmnop"), "\"abcdefghijklmnop\"");
    EXPECT_EQ(TessalyWindow::getDisplayName("abcdefghijklmnopq"), "..\"defghijklmnopq\"");
    EXPECT_EQ(TessalyWindow::getDisplayName(""), "\"\"");
}

TEST_F(WindowTest, StartsReadyWithoutAScene)
{
    ASSERT_TRUE(startWindow());
    EXPECT_EQ(message(), "Ready");
    EXPECT_EQ(window->objectName(), "Tessaly");
    EXPECT_FALSE(window->isScenePresent());
    EXPECT_FALSE(window->isModified());
    EXPECT_FALSE(enabled(window, "Save"));
    EXPECT_FALSE(enabled(window, "Save As"));
    EXPECT_FALSE(enabled(window, "&Close"));
    EXPECT_FALSE(enabled(window, "Delete Object"));
    EXPECT_TRUE(enabled(window, "Open Scene"));
    // No scene, so no file to save to; the file dialogs start in the data directory.
    EXPECT_EQ(window->getCurrentFileName(), QString());
    // The empty name cancels the dialog, which is opened only to record the folder it starts in.
    answerFileDialog(all, QString());
    window->load();
    EXPECT_EQ(dialogDirectory, data.path());
    EXPECT_TRUE(window->acceptDrops());
    ASSERT_NE(RendererManager::getInstance()->getMainRenderer(), nullptr);
    // Without a name, findChild() gives the first child widget, so this also checks that the main
    // renderer's widget comes before the preview's.
    EXPECT_EQ(window->centralWidget()->findChild<QWidget*>(),
              RendererManager::getInstance()->getMainRenderer()->getRendererWidget());
}

// Start-up looks for renderers before formats. Both the message and the empty format list show
// that it stopped at the first step.
TEST_F(WindowTest, WithoutRenderersStartUpStopsBeforeTheFormats)
{
    QFile::remove(renderers + "/RecordingRendererA.so");
    // Prepared before the start, because the box appears while startWindow() is still running.
    answerMessageBox("OK");
    EXPECT_FALSE(startWindow());
    EXPECT_EQ(boxTitle, "No renderer found!");
    EXPECT_EQ(boxText, "No renderer found! Install a renderer plugin in the " + renderers +
                           " subdirectory first and restart Tessaly.");
    const QList<FileFormatPluginInterface*>* formatsFound =
        FileFormatPluginManager::getInstance()->getFileFormatPlugins();
    EXPECT_TRUE(formatsFound->isEmpty());
    // The list belongs to the caller, who has to delete it.
    delete formatsFound;
}

// The renderers stay in place, so start-up gets past its first check and fails at the second one.
TEST_F(WindowTest, WithoutFormatsStartUpFails)
{
    QDir(formats).removeRecursively();
    answerMessageBox("OK");
    EXPECT_FALSE(startWindow());
    EXPECT_EQ(boxTitle, "No file format plugins found!");
    EXPECT_EQ(boxText, "No file format plugins found! Install a file format plugin in the "
                       "'FileFormatPlugins' subdirectory first and restart Tessaly.");
}

TEST_F(WindowTest, OpensThroughAFilterOrByProbing)
{
    ASSERT_TRUE(startWindow());
    const QString scene = dataPath("two.tly");
    writeScene(scene, tly, {"Bunny", "Dragon"});
    // The same file is opened twice, first by its own filter and then by probing. The second time
    // replaces the first, so there are two objects again and not four.
    for (const QString& filter : {tly, all})
    {
        SCOPED_TRACE(filter.toStdString());
        answerFileDialog(filter, scene);
        window->load();
        EXPECT_EQ(dialogName, "Open");
        // Probing does not replace the filter by the format it found. Save relies on this to know
        // that it still has to ask for a format.
        EXPECT_EQ(window->getCurrentFileFilter(), filter);
        EXPECT_EQ(window->getCurrentFileName(), scene);
        EXPECT_EQ(message(), "Loaded Scene " + display(scene));
        EXPECT_EQ(window->windowTitle(), titleNaming(scene));
        EXPECT_EQ(window->windowFilePath(), scene);
        EXPECT_EQ(Scene::getInstance()->getNofObjects(), 2u);
        EXPECT_EQ(objectNames(), (QStringList{"Bunny", "Dragon"}));
        EXPECT_TRUE(window->isScenePresent());
        // A freshly opened scene has nothing to save, while Save As needs only a scene.
        EXPECT_FALSE(enabled(window, "Save"));
        EXPECT_TRUE(enabled(window, "Save As"));
        EXPECT_TRUE(enabled(window, "&Close"));
        EXPECT_TRUE(enabled(window, "Delete Object"));
    }

    // The chosen filter decides the format; a scene file read as a surfel list fails, says why
    // in a box, and leaves the scene that was open.
    answerFileDialog(slf, scene);
    // One call to load() meets both the file dialog and the box, so both answers have to be ready
    // before it.
    answerMessageBox("OK");
    window->load();
    EXPECT_EQ(boxTitle, "Loading failed");
    EXPECT_EQ(message(), "Loading of Scene " + display(scene) +
                             " failed! Cannot read two.tly: it is not a surfel list file");
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 2u);
    EXPECT_EQ(window->windowTitle(), titleNaming(scene));
    EXPECT_TRUE(window->isScenePresent());

    answerFileDialog(all, QString());
    window->load();
    EXPECT_EQ(message(), "Loading aborted");
}

// Runs each bad file through adding and through loading, always over the same good scene, and
// checks that the failure is reported and the scene stays untouched.
TEST_F(WindowTest, BadFilesAreReportedAndNothingElseChanges)
{
    ASSERT_TRUE(startWindow());
    const QString good = dataPath("good.tly");
    // Fifty surfels give the kept scene a count that can be recognised after each failure.
    writeScene(good, tly, {"Kept"}, 50);
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    writeBytes(dataPath("empty.tly"), QByteArray());
    // The first half still has the beginning by which the format is recognised. The file therefore
    // gets past probing and fails in the reader, unlike the empty and the foreign file, which no
    // format accepts.
    writeBytes(dataPath("truncated.tly"), bytes.left(bytes.size() / 2));
    writeBytes(dataPath("foreign.txt"), "Just some words, not a scene.");
    struct Case
    {
        // The whole path, as the box shows it; the status line gets the shortened form.
        QString file;
        // The status line, and the reason the box gives below the file's whole name.
        QString expected;
        // Compared literally, without placeholders. In the expected line, %1 is the shortened name
        // and %2 the command, "Adding" or "Loading".
        QString reason;
    };
    const Case cases[] = {
        {dataPath("missing.tly"), "Could not open the file %1",
         "The file cannot be opened: No such file or directory"},
        {dataPath("empty.tly"), "Format in %1 not supported.",
         "No file format knows its contents."},
        {dataPath("foreign.txt"), "Format in %1 not supported.",
         "No file format knows its contents."},
        {dataPath("truncated.tly"),
         "%2 of Scene %1 failed! Cannot read truncated.tly: it is truncated or corrupt",
         "Cannot read truncated.tly: it is truncated or corrupt"},
    };
    for (const bool adding : {true, false})
    {
        const QString command = adding ? "Adding" : "Loading";
        for (const Case& c : cases)
        {
            SCOPED_TRACE(command.toStdString() + " " + c.file.toStdString());
            window->setCurrentFileFilter(all);
            window->load(good);
            ASSERT_EQ(Scene::getInstance()->getNofObjects(), 1u);
            // Taken anew in every round, since each load of the good file creates new objects.
            // Comparing the pointer later shows that the object itself was kept and not replaced
            // by an equal one.
            Object* kept = Scene::getInstance()->getActiveObject();
            window->setCurrentFileFilter(all);
            // Without this, the title left from the round before could hide that no box appeared
            // this time.
            boxTitle.clear();
            answerMessageBox("OK");
            adding ? window->add(c.file) : window->load(c.file);
            // Both placeholders are filled in one call, so a percent sign in the path cannot be
            // mistaken for a second placeholder. For the truncated file and adding, the line
            // begins with "Adding of Scene".
            EXPECT_EQ(message(), c.expected.arg(display(c.file), command));
            EXPECT_EQ(boxTitle, command + " failed");
            EXPECT_EQ(boxText, command + " of Scene " + c.file + " failed!\n" + c.reason);
            // A failed read keeps what the user had.
            EXPECT_EQ(Scene::getInstance()->getNofObjects(), 1u);
            EXPECT_EQ(Scene::getInstance()->getActiveObject(), kept);
            EXPECT_EQ(Scene::getInstance()->getNofSurfels(), 50u);
            EXPECT_TRUE(window->isScenePresent());
            EXPECT_EQ(window->getCurrentFileName(), good);
            EXPECT_EQ(window->windowTitle(), titleNaming(good));
            EXPECT_FALSE(window->isModified());
        }
    }
}

// Both files hold an object called "Bunny" and differ in format, so the test covers the clash of
// names and the question of which file and filter stay current.
TEST_F(WindowTest, AddingKeepsTheSceneAndNamesObjectsApart)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("a.tly"), tly, {"Bunny"});
    writeScene(dataPath("b.slf"), slf, {"Bunny"});
    window->setCurrentFileFilter(all);
    window->load(dataPath("a.tly"));
    answerFileDialog(slf, dataPath("b.slf"));
    window->add();
    EXPECT_EQ(message(), "Added Scene " + display(dataPath("b.slf")));
    EXPECT_EQ(objectNames().size(), 2);
    EXPECT_EQ(objectNames().first(), "Bunny");
    // The second "Bunny" must get some other name; which one is left open. The object chooser
    // hands names back, so equal ones could not be told apart.
    EXPECT_NE(objectNames().first(), objectNames().last());
    // The combined scene is not saved anywhere yet, and Save still writes the opened file.
    EXPECT_TRUE(window->isModified());
    EXPECT_EQ(window->getCurrentFileName(), dataPath("a.tly"));
    EXPECT_EQ(window->getCurrentFileFilter(), all);
}

TEST_F(WindowTest, SaveAsCompletesTheSuffixAndAsksBeforeOverwriting)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("in.tly"), tly, {"A", "B"});
    window->setCurrentFileFilter(all);
    window->load(dataPath("in.tly"));

    // The name has no suffix. The chosen filter supplies it, and the window then goes on with
    // "out.tly" as its file.
    answerFileDialog(tly, dataPath("out"));
    window->saveAs();
    EXPECT_EQ(dialogName, "Save");
    const QString out = dataPath("out.tly");
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(window->getCurrentFileName(), out);
    EXPECT_EQ(message(), "File " + display(out) + " saved");
    EXPECT_EQ(window->windowTitle(), titleNaming(out));
    EXPECT_EQ(window->windowFilePath(), out);
    EXPECT_FALSE(enabled(window, "Save"));

    // Saying no leaves the file as it was.
    writeBytes(out, "previous contents");
    answerFileDialog(tly, dataPath("out"));
    answerMessageBox("No");
    window->saveAs();
    EXPECT_EQ(boxTitle, "File already exists");
    // The dialog returned "out", yet the question names "out.tly": the suffix is completed before
    // the window looks for an existing file.
    EXPECT_EQ(boxText, "The file " + out + " already exists.\nDo you want to overwrite it?");
    EXPECT_EQ(message(), "Saving aborted");
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "previous contents");
    kept.close();

    // This time the suffix is already there and must not be added twice.
    answerFileDialog(tly, out);
    answerMessageBox("Yes");
    window->saveAs();
    EXPECT_EQ(message(), "File " + display(out) + " saved");
    window->setCurrentFileFilter(tly);
    // Reading the file back proves that it was really rewritten. The message alone would not, and
    // "previous contents" could not be loaded.
    window->load(out);
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 2u);

    answerFileDialog(tly, QString());
    window->saveAs();
    EXPECT_EQ(message(), "Saving aborted");
}

TEST_F(WindowTest, ChangesEnableSaveAndSaveWritesTheCurrentFile)
{
    ASSERT_TRUE(startWindow());
    const QString file = dataPath("scene.tly");
    writeScene(file, tly, {"A"});
    window->setCurrentFileFilter(tly);
    window->load(file);
    EXPECT_FALSE(window->isModified());
    // Loading alone leaves the scene unmodified, so this change is what enables Save.
    makeChange();
    EXPECT_TRUE(window->isModified());
    EXPECT_TRUE(enabled(window, "Save"));
    window->save();
    EXPECT_EQ(message(), "File " + display(file) + " saved");
    EXPECT_FALSE(window->isModified());
    // Saving clears the mark, and the next change has to set it again.
    makeChange();
    EXPECT_TRUE(window->isModified());

    // Opened by probing, the format is not known yet: saving asks for it.
    window->setCurrentFileFilter(all);
    window->load(file);
    answerFileDialog(slf, dataPath("as-list"));
    // Here save() ends up in the file dialog. The prepared answer decides the format, completes
    // "as-list" to "as-list.slf" and becomes the window's current filter.
    window->save();
    EXPECT_TRUE(QFile::exists(dataPath("as-list.slf")));
    EXPECT_EQ(window->getCurrentFileFilter(), slf);
}

TEST_F(WindowTest, ClosingAsksOnlyAboutChanges)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("a.tly"), tly, {"A"});
    window->setCurrentFileFilter(tly);
    window->load(dataPath("a.tly"));
    // This closes the scene and not the window, which stays in use below. No answer is prepared,
    // as an unchanged scene must go without a question.
    window->close();
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 0u);
    EXPECT_FALSE(window->isScenePresent());
    // After Close the title names no file.
    EXPECT_EQ(window->windowTitle(), titleNaming(QString()));
    EXPECT_EQ(window->windowFilePath(), QString());

    window->load(dataPath("a.tly"));
    makeChange();
    // Answers are given by the text on the button. Cancel has to leave the object in the scene,
    // and the second answer then lets it go.
    answerMessageBox("Cancel");
    window->close();
    EXPECT_EQ(boxTitle, "Model modified!");
    EXPECT_EQ(boxText, "The document has been changed since the last save.");
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 1u);

    answerMessageBox("Close Anyway");
    window->close();
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 0u);
    EXPECT_FALSE(enabled(window, "Save"));
    EXPECT_FALSE(enabled(window, "Save As"));
}

// Only the box gets an answer and no file dialog does: Cancel has to end load() before it asks for
// a file.
TEST_F(WindowTest, OpeningOverChangesCanBeCancelled)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("a.tly"), tly, {"A"});
    window->setCurrentFileFilter(tly);
    window->load(dataPath("a.tly"));
    makeChange();
    answerMessageBox("Cancel");
    window->load();
    EXPECT_EQ(boxTitle, "Model modified!");
    EXPECT_TRUE(window->isModified());
}

TEST_F(WindowTest, TheWindowClosesOnlyWhenTheUserAgrees)
{
    ASSERT_TRUE(startWindow());
    makeChange();
    // A QPointer becomes null when its object is deleted, so it can still be asked after the
    // window is gone.
    QPointer<TessalyWindow> watched(window);
    answerMessageBox("Cancel");
    // The class has a close() of its own for the scene, so the base class has to be named to close
    // the window itself.
    window->QWidget::close();
    // A deferred deletion waits for the event loop, which does not run here. Delivering it by hand
    // makes the next check meaningful: after Cancel none may have been queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(watched.isNull());
    answerMessageBox("Leave Anyway");
    window->QWidget::close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    // The window has deleted itself, and the pointer shared with the fixture must not be used or
    // deleted again.
    window = nullptr;
}

// Sends each key combination from the home position and reads the result out of the scene's
// matrices.
TEST_F(WindowTest, CameraKeysMoveTheScene)
{
    ASSERT_TRUE(startWindow());
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The expected shift from the home position, which lies at z = -1000.
        Vector3D translation;
        bool rotates;
    };
    // Control with an arrow moves sideways or up and down, Alt with Up or Down and the page keys
    // move in depth, and a bare arrow rotates. Shift raises a step from 10 to 50. Alt with Left
    // and Control with PageUp have no meaning and must be left unaccepted.
    const Case cases[] = {
        {Qt::Key_Left, Qt::ControlModifier, {-10, 0, 0}, false},
        {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, {-50, 0, 0}, false},
        {Qt::Key_Right, Qt::ControlModifier, {10, 0, 0}, false},
        {Qt::Key_Up, Qt::ControlModifier, {0, 10, 0}, false},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, {0, -50, 0}, false},
        {Qt::Key_Up, Qt::AltModifier, {0, 0, 10}, false},
        {Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, {0, 0, -50}, false},
        {Qt::Key_PageUp, Qt::NoModifier, {0, 0, 10}, false},
        {Qt::Key_PageDown, Qt::ShiftModifier, {0, 0, -50}, false},
        {Qt::Key_Left, Qt::AltModifier, {0, 0, 0}, false},
        {Qt::Key_PageUp, Qt::ControlModifier, {0, 0, 0}, false},
        {Qt::Key_Left, Qt::NoModifier, {0, 0, 0}, true},
        {Qt::Key_Down, Qt::ShiftModifier, {0, 0, 0}, true},
    };
    Scene* scene = Scene::getInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
        // Back to the start for every case, as the moves would otherwise add up.
        scene->setCameraPosition(Configuration::getInstance()->getHomePosition(), false);
        // Sent as an event of our own and not through QTest, so that its accepted flag can be read
        // afterwards.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(window, &press);
        const bool moves = c.rotates || c.translation != Vector3D(0, 0, 0);
        EXPECT_EQ(press.isAccepted(), moves);
        // The translation stands in elements 12 to 14. Alt with Up, for example, must leave -1000
        // + 10 = -990 in element 14.
        float m[16];
        scene->getTranslationMatrix(m);
        EXPECT_FLOAT_EQ(m[12], c.translation.x);
        EXPECT_FLOAT_EQ(m[13], c.translation.y);
        EXPECT_FLOAT_EQ(m[14], -1000 + c.translation.z);
        float r[16];
        scene->getRotationMatrix(r);
        // A turn about the vertical axis changes element 0, one about the horizontal axis element
        // 5. Looking at both catches Left as well as Down.
        EXPECT_EQ(r[0] != 1.0f || r[5] != 1.0f, c.rotates);
    }

    // Moves and turns the scene away first, so that Home has something to undo. The Control and
    // Alt held with it must not keep it from working.
    scene->translate(5, 5, 5, false);
    scene->rotate(1, 0, 1, 0, false);
    QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier | Qt::AltModifier);
    float m[16];
    scene->getTransformationMatrix(m);
    EXPECT_FLOAT_EQ(m[0], 1);
    EXPECT_FLOAT_EQ(m[12], 0);
    EXPECT_FLOAT_EQ(m[14], -1000);
}

TEST_F(WindowTest, CameraKeyStepsFollowTheSceneSize)
{
    ASSERT_TRUE(startWindow());
    struct Case
    {
        int surfels; // in a row, one unit apart
        // The step grows with the scene's reach, but in powers of two. Seven surfels reach 3
        // units, 3/320 = 0.0094 of the sample, and the power below is 1/128, giving 10/128. With
        // 6001 the reach is 3000, 9.375 times as far, and the power below is 8, giving 80.
        float step;
    };
    // 641 surfels reach 320 units from their centre, as far as the sample scene.
    const Case cases[] = {{641, 10}, {7, 10.0f / 128}, {6001, 80}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.surfels);
        writeScene(dataPath("row.tly"), tly, {"Row"}, c.surfels);
        window->setCurrentFileFilter(tly);
        window->load(dataPath("row.tly"));
        // Only the difference is compared, so it does not matter where loading has placed the
        // scene.
        float before[16];
        Scene::getInstance()->getTranslationMatrix(before);
        QTest::keyClick(window, Qt::Key_Right, Qt::ControlModifier);
        float after[16];
        Scene::getInstance()->getTranslationMatrix(after);
        EXPECT_FLOAT_EQ(after[12] - before[12], c.step);
    }
}

TEST_F(WindowTest, PlusAndMinusScaleTheCutoffRadiusOfBothRenderers)
{
    ASSERT_TRUE(startWindow());
    RendererManager* manager = RendererManager::getInstance();
    RendererInterface* main = manager->getMainRenderer();
    RendererInterface* preview = manager->getPreviewRenderer();
    // With one shared renderer, the checks below could not show that the key reaches both.
    ASSERT_NE(main, preview);
    // The test renderer records its calls in this property. Emptying it leaves out the frames
    // drawn during start-up.
    main->setProperty("calls", QStringList());
    QTest::keyClick(window, Qt::Key_Plus);
    // Lets the frame for this key be drawn before the next key arrives, as the count below expects
    // one frame for each.
    QCoreApplication::processEvents();
    // On many keyboards plus is typed with Shift, so the key has to work both ways.
    QTest::keyClick(window, Qt::Key_Plus, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(main->getCutoffRadius(), 4);
    EXPECT_FLOAT_EQ(preview->getCutoffRadius(), 4);
    EXPECT_EQ(main->property("calls").toStringList().count("renderFrame(10)"), 2);
    QTest::keyClick(window, Qt::Key_Minus);
    // Each press changes the radius by a factor of two, so one minus takes it from 4 back to 2.
    EXPECT_FLOAT_EQ(main->getCutoffRadius(), 2);
}

TEST_F(WindowTest, TheObjectChooserFollowsTheScene)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("three.tly"), tly, {"A", "B", "C"});
    window->setCurrentFileFilter(tly);
    window->load(dataPath("three.tly"));
    QComboBox* chooser = window->findChild<QComboBox*>("object chooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(objectNames(), (QStringList{"A", "B", "C"}));
    // After loading, the last object in the file is the active one, and the chooser shows it.
    EXPECT_EQ(chooser->currentText(), "C");

    // The user's choice: that object becomes active and the picture is drawn again.
    RendererInterface* main = RendererManager::getInstance()->getMainRenderer();
    main->setProperty("calls", QStringList());
    // Changing the box from code does not send this signal, which Qt keeps for a choice by the
    // user. It is therefore emitted by hand.
    emit chooser->textActivated("A");
    QCoreApplication::processEvents();
    EXPECT_EQ(Scene::getInstance()->getActiveObject()->getName(), "A");
    EXPECT_GE(main->property("calls").toStringList().count("renderFrame(10)"), 1);

    window->handleObjectChosen("B");
    EXPECT_EQ(Scene::getInstance()->getActiveObject()->getName(), "B");
    // The new name must appear in the old place, between "A" and "C", without a new choice.
    Scene::getInstance()->getActiveObject()->setName("Renamed", true);
    EXPECT_EQ(objectNames(), (QStringList{"A", "Renamed", "C"}));

    QAction* remove = window->findChild<QAction*>("Delete Object");
    remove->trigger();
    EXPECT_EQ(objectNames(), (QStringList{"A", "C"}));
    // The active object was the one deleted, so another has to take over; here it is the first.
    EXPECT_EQ(chooser->currentText(), "A");
    remove->trigger();
    // The second of these removes the last object, after which the command must disable itself.
    remove->trigger();
    EXPECT_TRUE(objectNames().isEmpty());
    EXPECT_FALSE(remove->isEnabled());
}

TEST_F(WindowTest, DroppingFilesAddsTheFirst)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("one.tly"), tly, {"One"});
    writeScene(dataPath("two.tly"), tly, {"Two"});
    window->setCurrentFileFilter(tly);
    // The drop event keeps only a pointer to this data, so it has to live until the event has been
    // handled.
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(dataPath("one.tly")), QUrl::fromLocalFile(dataPath("two.tly"))});
    // The cast below is needed because event() is public in QObject but protected in QWidget.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: the application delivers drops only during a real drag.
    static_cast<QObject*>(window)->event(&drop);
    EXPECT_EQ(objectNames(), QStringList{"One"});
    // Probed; the scene's own filter, which Save uses, stays.
    EXPECT_EQ(window->getCurrentFileFilter(), tly);
    EXPECT_EQ(message(), "Added Scene " + display(dataPath("one.tly")));
}

// The setting, the manager and the widget on show have to change together, and a second trigger
// has to bring the main renderer back.
TEST_F(WindowTest, ThePreviewToggleSwitchesTheShownRenderer)
{
    ASSERT_TRUE(startWindow());
    RendererManager* manager = RendererManager::getInstance();
    QAction* toggle = window->findChild<QAction*>("Enable Preview Renderer");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(Configuration::getInstance()->isPreviewRendererEnabled());
    EXPECT_TRUE(manager->isPreviewRendererEnabled());
    QStackedWidget* stack = qobject_cast<QStackedWidget*>(window->centralWidget());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), manager->getPreviewRenderer()->getRendererWidget());
    toggle->trigger();
    EXPECT_EQ(stack->currentWidget(), manager->getMainRenderer()->getRendererWidget());
}

TEST_F(WindowTest, TheMenusStandInOrderAndSelectWaitsForAScene)
{
    ASSERT_TRUE(startWindow());
    QStringList titles;
    QMenu* select = nullptr;
    for (QAction* entry : window->menuBar()->actions())
    {
        // A separator has no text and so appears as an empty string in the list compared below.
        titles << entry->text();
        if (entry->text() == "&Select")
        {
            select = entry->menu();
        }
    }
    ASSERT_NE(select, nullptr);
    // The plug-in menu between Select and View, once; the separator before Help.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Camera", "&Select", "&Plugins", "&View", "",
                                   "&Help"}));
    // The action that stands for the menu in the bar is what gets disabled, so the whole menu is
    // out of reach until a scene is loaded.
    EXPECT_FALSE(select->menuAction()->isEnabled());
    writeScene(dataPath("one.tly"), tly, {"A"});
    window->setCurrentFileFilter(tly);
    window->load(dataPath("one.tly"));
    EXPECT_TRUE(select->menuAction()->isEnabled());
    EXPECT_TRUE(select->actions().at(0)->isEnabled());
    EXPECT_NE(window->findChild<QAction*>("Toggle Selection Visualization"), nullptr);
}
