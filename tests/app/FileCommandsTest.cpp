// The file commands as the user meets them: nothing is lost when a save does not happen, every
// change to the objects is a change to save, and the file dialogs and formats do what the
// user chose.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSpinBox>
#include <QUndoStack>
#include <functional>

#include "FileSizeLimit.h"
#include "WindowFixture.h"
#include "model/EditHistory.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"

namespace
{

const QString tly = QStringLiteral("Tessaly Scene (*.tly)");
const QString slf = QStringLiteral("Surfel List File (*.slf)");
const QString all = QStringLiteral("All supported files (*.*)");

// Tells a file's format from its content, not its name. The plugins are shown exactly 64 bytes:
// longer files are cut and shorter ones filled up with zeros. An empty string means that no plugin
// recognised the file.
QString formatOf(const QString& file)
{
    QByteArray header = readBytes(file).left(64);
    header.resize(64, '\0');
    FileFormatPluginInterface* plugin = FileFormatPluginManager::getInstance()->probe(header);
    return plugin != nullptr ? plugin->getFileFilter() : QString();
}

// An action that does not exist counts as disabled, so a test expecting true fails on a missing
// action too.
bool enabled(TessalyWindow* window, const char* action)
{
    QAction* a = window->findChild<QAction*>(action);
    return a != nullptr && a->isEnabled();
}

} // namespace

TEST_F(WindowTest, AChangedSceneIsDroppedOnlyAfterASave)
{
    // Pairs a command that would drop the scene with the label its question gives the save button,
    // since the wording differs from command to command.
    struct Question
    {
        const char* saveButton;
        std::function<void(TessalyWindow*)> ask;
    };
    // The first two entries are different functions: the qualified call is Qt's own closing of the
    // widget, while the plain one is the window's close(), which hides it and closes the scene.
    const Question questions[] = {
        {"Save Now", [](TessalyWindow* w) { w->QWidget::close(); }},
        {"Save Now and Close", [](TessalyWindow* w) { w->close(); }},
        {"Save Old Scene First", [](TessalyWindow* w) { w->load(); }},
    };
    ASSERT_TRUE(startWindow());
    const QString scene = dataPath("scene.tly");
    // With 200 surfels in each object, the scene is meant to outgrow the 512 bytes allowed further
    // down, so the write breaks off.
    writeScene(scene, tly, {"A", "B"}, 200);
    const QByteArray saved = readBytes(scene);
    // A QPointer turns null when its object is destroyed, which shows whether a command deleted
    // the window.
    QPointer<TessalyWindow> watched(window);
    for (const Question& question : questions)
    {
        // Three commands times two ways of failing give six rounds, all on the same window and
        // scene file.
        for (const bool failedWrite : {false, true})
        {
            SCOPED_TRACE(testing::Message() << question.saveButton
                                            << (failedWrite ? ", write fails"
                                                            : ", Save As "
                                                              "cancelled"));
            // The round before ends with a modified scene, so closing it asks again. The answer is
            // arranged only in that case, because an unmodified scene raises no box to take it.
            if (window->isModified())
            {
                answerMessageBox("Close Anyway");
            }
            window->close();
            window->setCurrentFileFilter(tly);
            if (failedWrite)
            {
                window->load(scene);
                makeChange();
            }
            else
            {
                // Added into an empty scene: no file to save to yet, so Save asks for one.
                window->add(scene);
            }
            ASSERT_TRUE(window->isModified());
            answerMessageBox(question.saveButton);
            if (failedWrite)
            {
                // The limit lasts as long as this object. The block ends right after the command,
                // so later writes are not held back by it.
                FileSizeLimit full(512);
                question.ask(window);
            }
            else
            {
                // The empty file name makes the dialog end without a choice, which the window must
                // treat as a cancelled save.
                answerFileDialog(tly, QString());
                question.ask(window);
                EXPECT_EQ(dialogName, "Save");
            }
            // Deletions requested with deleteLater() wait for the event loop. Running them now
            // makes a window that had scheduled its own end show up as null in the next check.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(watched.isNull());
            EXPECT_EQ(boxTitle, "Model modified!");
            // A failed write says why.
            EXPECT_EQ(message(), failedWrite ? "Cannot write " + scene + ": File too large"
                                             : QString("Saving aborted"));
            // Both objects are still there, the scene still counts as modified, Save is still
            // offered and the file on disk has its old bytes: after a failed save the user can
            // simply try again.
            EXPECT_EQ(Scene::getInstance()->getNofObjects(), 2u);
            EXPECT_TRUE(window->isModified());
            EXPECT_TRUE(enabled(window, "Save"));
            EXPECT_EQ(readBytes(scene), saved);
        }
    }
}

TEST_F(WindowTest, AddingAndDeletingObjectsAreChangesToSave)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("a.tly"), tly, {"A"});
    writeScene(dataPath("b.slf"), slf, {"B"});
    // Kept to prove later that saving the scene does not write into the file that was merely
    // added.
    const QByteArray added = readBytes(dataPath("b.slf"));
    window->setCurrentFileFilter(tly);
    window->load(dataPath("a.tly"));
    // The added file has another format than the open scene, so a window that took over its name
    // or filter would be caught below.
    answerFileDialog(slf, dataPath("b.slf"));
    window->add();
    EXPECT_TRUE(window->isModified());
    EXPECT_TRUE(enabled(window, "Save"));
    // Save still writes the opened scene, in its format, and names it in the caption.
    EXPECT_EQ(window->getCurrentFileName(), dataPath("a.tly"));
    EXPECT_EQ(window->getCurrentFileFilter(), tly);
    EXPECT_EQ(window->windowTitle(), titleNaming(dataPath("a.tly")));
    EXPECT_EQ(window->windowFilePath(), dataPath("a.tly"));

    answerMessageBox("Cancel");
    // This closes the window itself, not just the scene, and Cancel has to stop it with both
    // objects in place.
    window->QWidget::close();
    EXPECT_EQ(boxTitle, "Model modified!");
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 2u);

    EXPECT_TRUE(window->save());
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(readBytes(dataPath("b.slf")), added);
    // Loading replaces the scene, so finding two objects shows that the added one was written into
    // a.tly.
    window->load(dataPath("a.tly"));
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 2u);

    window->findChild<QAction*>("Delete Object")->trigger();
    EXPECT_TRUE(window->isModified());
    // The earlier question had the same title. Without clearing it, the check below would pass
    // even if no box came up.
    boxTitle.clear();
    answerMessageBox("Cancel");
    window->close();
    EXPECT_EQ(boxTitle, "Model modified!");
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 1u);

    // After Close there is no scene file: a scene added now is saved under a new name.
    answerMessageBox("Close Anyway");
    window->close();
    EXPECT_EQ(window->getCurrentFileName(), QString());
    // The add() that takes a path opens no dialog, so the format has to be set beforehand.
    window->setCurrentFileFilter(slf);
    window->add(dataPath("b.slf"));
    EXPECT_TRUE(window->isModified());
    // Cleared so that the name found afterwards can only come from the dialog that this save
    // opens.
    dialogName.clear();
    answerFileDialog(slf, QString());
    EXPECT_FALSE(window->save());
    EXPECT_EQ(dialogName, "Save");
    EXPECT_EQ(readBytes(dataPath("b.slf")), added);
}

TEST_F(WindowTest, ASurfelListSaveOfSeveralObjectsAsksAndKeepsTheSceneModified)
{
    ASSERT_TRUE(startWindow());
    // Five surfels per object make the size of a one-object list easy to work out: 139 + 5 * 39 =
    // 334 bytes. Further objects in the file would make it longer.
    writeScene(dataPath("three.tly"), tly, {"A", "B", "C"}, 5);
    window->setCurrentFileFilter(tly);
    window->load(dataPath("three.tly"));
    const QString list = dataPath("one.slf");

    // saveAs() does not return before its dialogs are closed, so both answers are set up first:
    // one for the file dialog, one for the question that follows it.
    answerFileDialog(slf, list);
    answerMessageBox("Cancel");
    EXPECT_FALSE(window->saveAs());
    EXPECT_EQ(boxTitle, "Only one object is saved");
    // The box must name the object that would be kept, here the last one loaded, and count the
    // rest: 3 - 1 = 2.
    EXPECT_TRUE(boxText.contains("\"C\"")) << boxText.toStdString();
    EXPECT_TRUE(boxText.contains("2 other objects will not be saved")) << boxText.toStdString();
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_EQ(message(), "Saving aborted");
    // An aborted save must not redirect later saves, so name and format stay those of the opened
    // scene.
    EXPECT_EQ(window->getCurrentFileName(), dataPath("three.tly"));
    EXPECT_EQ(window->getCurrentFileFilter(), tly);

    answerFileDialog(slf, list);
    answerMessageBox("Save Active Object");
    EXPECT_TRUE(window->saveAs());
    EXPECT_EQ(message(),
              "File " + window->getDisplayName(list) + " saved with the active object only");
    // Header and five records of 39 bytes: the active object alone.
    EXPECT_EQ(readBytes(list).size(), 139 + 5 * 39);
    // The save succeeded, yet two of the three objects are not in the list. The scene stays
    // modified so that closing it still asks.
    EXPECT_TRUE(window->isModified());
    EXPECT_TRUE(enabled(window, "Save"));
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 3u);

    // One object fits without a question.
    window->findChild<QAction*>("Delete Object")->trigger();
    // Two deletions leave one object of three. No answer is arranged for the save that follows,
    // since the list can now hold the whole scene.
    window->findChild<QAction*>("Delete Object")->trigger();
    EXPECT_TRUE(window->save());
    EXPECT_FALSE(window->isModified());
}

TEST_F(WindowTest, ATypedSuffixOfAnotherFormatChoosesThatFormat)
{
    // The filter picked in the dialog and the name typed there, then the file name and format that
    // must come out of them.
    struct Case
    {
        QString filter;
        QString typed;
        QString written;
        QString format;
    };
    // A suffix known to another format beats the chosen filter, whatever its case, and the name
    // stays as typed: list.SLF under the scene filter becomes a surfel list. Without a suffix, the
    // filter's own is added. An unknown one such as .txt counts as part of the name, so notes.txt
    // becomes notes.txt.tly.
    const Case cases[] = {
        {slf, "three.tly", "three.tly", tly},
        {tly, "list.SLF", "list.SLF", slf},
        {slf, "plain", "plain.slf", slf},
        {tly, "notes.txt", "notes.txt.tly", tly},
    };
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("in.tly"), tly, {"A"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed.toStdString());
        window->setCurrentFileFilter(tly);
        // Each round starts again from the same scene file, because saveAs() made the file of the
        // last round the current one.
        window->load(dataPath("in.tly"));
        answerFileDialog(c.filter, dataPath(c.typed));
        EXPECT_TRUE(window->saveAs());
        EXPECT_EQ(window->getCurrentFileName(), dataPath(c.written));
        EXPECT_EQ(window->getCurrentFileFilter(), c.format);
        // The name alone would not show a file written in the wrong format, so its content is
        // probed as well.
        EXPECT_EQ(formatOf(dataPath(c.written)), c.format);
        // No file with a doubled suffix may appear unless it is the expected one: three.tly.slf
        // would fail here, while plain.slf passes because it equals the written name.
        EXPECT_FALSE(QFile::exists(dataPath(c.typed + ".slf")) && c.written != c.typed + ".slf");
        EXPECT_FALSE(QFile::exists(dataPath(c.typed + ".tly")) && c.written != c.typed + ".tly");
    }
}

TEST_F(WindowTest, TheFileDialogsListOnlyRealFilters)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("in.tly"), tly, {"A"});
    // This local list hides the fixture member of the same name, the directory into which other
    // tests copy codecs.
    QStringList formats;
    const QList<FileFormatPluginInterface*>* plugins =
        FileFormatPluginManager::getInstance()->getFileFormatPlugins();
    for (FileFormatPluginInterface* plugin : *plugins)
    {
        formats << plugin->getFileFilter();
    }
    // The caller owns both the plugin objects and the list holding them, so the objects go first
    // and then the list.
    qDeleteAll(*plugins);
    delete plugins;
    // Two formats are there without any codec copied in. The exact count keeps the comparisons
    // below from passing on an empty list.
    ASSERT_EQ(formats.size(), 2);
    answerFileDialog(all, QString());
    window->load();
    EXPECT_EQ(dialogName, "Open");
    // Opening offers the catch-all first and then each format. Saving, checked below, leaves the
    // catch-all out because it names no format to write.
    EXPECT_EQ(dialogFilters, QStringList{all} + formats);

    window->setCurrentFileFilter(tly);
    window->load(dataPath("in.tly"));
    answerFileDialog(tly, QString());
    window->saveAs();
    EXPECT_EQ(dialogName, "Save");
    EXPECT_EQ(dialogFilters, formats);
}

TEST_F(WindowTest, AScanReaderSaysWhatItDroppedAndWhyItRefusedAFile)
{
    // The codec has to be in place before the window starts, so that it is among the formats the
    // window can use.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_FORMAT_DIR "/libScanCodec.so"),
                            formats + "/libScanCodec.so"));
    ASSERT_TRUE(startWindow());
    QByteArray points;
    // The points form a grid of 8 by 8, one per line with a position and the normal 0 0 1. For i =
    // 10 the line is "2 1 0 0 0 1".
    for (int i = 0; i < 64; ++i)
    {
        points += QByteArray::number(i % 8) + ' ' + QByteArray::number(i / 8) + " 0 0 0 1\n";
    }
    // One line among 64 good ones has a coordinate that is not a number. The reader must drop that
    // point, say so, and still load the others.
    points += "nan 1 0 0 0 1\n";
    writeBytes(dataPath("grid.xyz"), points);
    const QString scans = QStringLiteral("Scans and Meshes (*.ply *.pcd *.xyz *.obj *.off *.stl "
                                         "*.gltf *.glb *.fbx *.dae *.3ds *.dxf)");
    answerFileDialog(scans, dataPath("grid.xyz"));
    window->load();
    EXPECT_TRUE(message().startsWith(QStringLiteral("Loaded Scene ")));
    EXPECT_TRUE(message().endsWith(QStringLiteral("; dropped 1 point with invalid coordinates")))
        << message().toStdString();

    // The header promises 1000 vertices but a single one follows, so this file has to be refused
    // as a whole.
    writeBytes(dataPath("short.ply"), "ply\nformat ascii 1.0\nelement vertex 1000\n"
                                      "property float x\nproperty float y\nproperty float z\n"
                                      "end_header\n0 0 0\n");
    answerFileDialog(scans, dataPath("short.ply"));
    answerMessageBox("OK");
    window->load();
    // The status message gives the short file name with the reader's own reason; a general word
    // such as Corrupt must not take its place.
    EXPECT_TRUE(message().contains(QStringLiteral("failed! Cannot read short.ply: ")))
        << message().toStdString();
    EXPECT_FALSE(message().contains(QStringLiteral("Corrupt"))) << message().toStdString();
    // The box names the whole file and gives the reader's reason.
    EXPECT_TRUE(boxText.startsWith("Loading of Scene " + dataPath("short.ply") +
                                   " failed!\nCannot read short.ply: "))
        << boxText.toStdString();
}

// A mesh chosen in the Open dialog is sampled as densely as the user says; cancelling that
// question opens nothing.
TEST_F(WindowTest, OpeningAMeshAsksHowManySurfelsToSampleItInto)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_FORMAT_DIR "/libScanCodec.so"),
                            formats + "/libScanCodec.so"));
    ASSERT_TRUE(startWindow());
    QByteArray cube = "OFF\n8 6 0\n";
    // The three bits of i are the coordinates of a corner, lowest bit first: i = 5 is binary 101
    // and gives "1 0 1". The last shift needs no mask because i stays below 8.
    for (int i = 0; i < 8; ++i)
    {
        cube += QByteArray::number(i & 1) + ' ' + QByteArray::number((i >> 1) & 1) + ' ' +
                QByteArray::number(i >> 2) + '\n';
    }
    // Six faces of four corners each, the leading 4 being the corner count. The corners run in
    // such an order that all face normals point out of the cube.
    cube += "4 0 2 3 1\n4 4 5 7 6\n4 0 1 5 4\n4 2 6 7 3\n4 0 4 6 2\n4 1 3 7 5\n";
    writeBytes(dataPath("cube.off"), cube);
    const QString scans = QStringLiteral("Scans and Meshes (*.ply *.pcd *.xyz *.obj *.off *.stl "
                                         "*.gltf *.glb *.fbx *.dae *.3ds *.dxf)");
    // Arranges the answer to the sampling question. The callback returns false for other modal
    // widgets, such as the file dialog that comes first, and true once it has dealt with the right
    // one.
    const auto answerDensity = [this](int surfels, bool accept)
    {
        whenModal(
            [surfels, accept](QWidget* modal)
            {
                auto* dialog = qobject_cast<QDialog*>(modal);
                if (dialog == nullptr || dialog->objectName() != "ScanOptionsDialog")
                {
                    return false;
                }
                // The number is entered even when the dialog is then rejected, so the cancelled
                // run shows that a typed value has no effect.
                dialog->findChild<QSpinBox*>("meshSurfels")->setValue(surfels);
                accept ? dialog->accept() : dialog->reject();
                return true;
            });
    };

    answerFileDialog(scans, dataPath("cube.off"));
    answerDensity(5000, false);
    window->load();
    EXPECT_EQ(message(), "Loading aborted");
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 0u);

    answerFileDialog(scans, dataPath("cube.off"));
    answerDensity(5000, true);
    window->load();
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 1u);
    // The total must be exactly the number asked for, although the cube has six faces and 5000 is
    // no multiple of six.
    EXPECT_EQ(Scene::getInstance()->getNofSurfels(), 5000u);
    // The density is the format's for the rest of the run: back to the usual one.
    FileFormatPluginInterface* format =
        FileFormatPluginManager::getInstance()->getFileFormatPlugin(scans);
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(format->setOption(QStringLiteral("samples"), 400000));
}

// Save As starts with the format of the scene's file, also after opening by probing, and keeps
// a name ending in .xyz as it was typed.
TEST_F(WindowTest, SaveAsStartsWithTheFormatOfTheScenesFile)
{
    // Both codecs deal with files ending in .xyz, which is what makes the choice of filter below a
    // real one.
    for (const char* codec : {"libScanCodec.so", "libXyzCodec.so"})
    {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TESSALY_FORMAT_DIR "/") + codec, formats + "/" + codec));
    }
    ASSERT_TRUE(startWindow());
    const QString scans = QStringLiteral("Scans and Meshes (*.ply *.pcd *.xyz *.obj *.off *.stl "
                                         "*.gltf *.glb *.fbx *.dae *.3ds *.dxf)");
    const QString xyz = QStringLiteral("XYZ Points (*.xyz)");
    writeScene(dataPath("in.tly"), tly, {"A"});
    writeScene(dataPath("in.slf"), slf, {"A"});
    // The points have positions and nothing else, so any normals or colours in a saved copy were
    // added on the way.
    writeBytes(dataPath("kit.xyz"), "0 0 0\n1 0 0\n0 1 0\n1 1 0\n");
    // Each case gives the file, the filter it is opened with and the filter Save As must then
    // start with. In the last one the file is opened as a scan, yet its own point format is the
    // one proposed.
    const struct
    {
        const char* file;
        QString openedWith;
        QString preselected;
    } cases[] = {
        {"in.slf", all, slf},  {"in.tly", all, tly},    {"in.tly", tly, tly},
        {"kit.xyz", all, xyz}, {"kit.xyz", scans, xyz},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        window->setCurrentFileFilter(c.openedWith);
        window->load(dataPath(c.file));
        ASSERT_EQ(window->getCurrentFileName(), dataPath(c.file));
        // The dialog is cancelled each time; the test is after the filter it came up with.
        answerFileDialog(QString(), QString());
        EXPECT_FALSE(window->saveAs());
        EXPECT_EQ(dialogPreselectedFilter, c.preselected);
    }

    window->setCurrentFileFilter(all);
    window->load(dataPath("kit.xyz"));
    // The scan filter lists .xyz among its suffixes, so the name is complete and no .ply is added
    // to it.
    answerFileDialog(scans, dataPath("copy.xyz"));
    EXPECT_TRUE(window->saveAs());
    EXPECT_EQ(window->getCurrentFileName(), dataPath("copy.xyz"));
    EXPECT_FALSE(QFile::exists(dataPath("copy.xyz.ply")));
    // The line starts with the position read from kit.xyz. The normal 0 0 1 and the colour 204 204
    // 204 were not in that file and are filled in for the copy.
    EXPECT_TRUE(readBytes(dataPath("copy.xyz")).startsWith("0 0 0 0 0 1 204 204 204\n"));

    // A kind of file the format only reads is refused with the reason, not written as PLY.
    answerFileDialog(scans, dataPath("kit.obj"));
    EXPECT_FALSE(window->saveAs());
    EXPECT_FALSE(QFile::exists(dataPath("kit.obj")));
    EXPECT_FALSE(QFile::exists(dataPath("kit.obj.ply")));
    EXPECT_TRUE(message().contains("read, not written")) << message().toStdString();
    // The refused save must leave the last successful one as the scene's file.
    EXPECT_EQ(window->getCurrentFileName(), dataPath("copy.xyz"));
}

// The title names the scene's file, the one Save writes, and marks unsaved changes as the edit
// history tells them; after Close it names no file.
TEST_F(WindowTest, TheTitleNamesTheScenesFileAndMarksUnsavedChanges)
{
    ASSERT_TRUE(startWindow());
    writeScene(dataPath("a.tly"), tly, {"A"});
    writeScene(dataPath("b.slf"), slf, {"B"});
    // One action and what the window must show after it: the scene's file, empty for none, and
    // whether there are unsaved changes.
    struct Step
    {
        const char* what;
        std::function<void(TessalyWindow*)> act;
        QString file;
        bool modified;
    };
    // The steps run in this order on one window, and each starts from the state the last one left.
    // Adding b.slf changes the scene but not its file, saving under a new name changes the file,
    // and after closing, an added scene is modified without having a file.
    const Step steps[] = {
        {"start", [](TessalyWindow*) {}, QString(), false},
        {"open",
         [this](TessalyWindow* w)
         {
             w->setCurrentFileFilter(tly);
             w->load(dataPath("a.tly"));
         },
         dataPath("a.tly"), false},
        {"change", [](TessalyWindow*) { makeChange(); }, dataPath("a.tly"), true},
        {"undo", [](TessalyWindow*) { EditHistory::getInstance()->getUndoStack()->undo(); },
         dataPath("a.tly"), false},
        {"redo", [](TessalyWindow*) { EditHistory::getInstance()->getUndoStack()->redo(); },
         dataPath("a.tly"), true},
        {"save", [](TessalyWindow* w) { EXPECT_TRUE(w->save()); }, dataPath("a.tly"), false},
        {"add",
         [this](TessalyWindow* w)
         {
             w->setCurrentFileFilter(slf);
             w->add(dataPath("b.slf"));
         },
         dataPath("a.tly"), true},
        {"save as",
         [this](TessalyWindow* w)
         {
             answerFileDialog(tly, dataPath("c.tly"));
             EXPECT_TRUE(w->saveAs());
         },
         dataPath("c.tly"), false},
        {"close", [](TessalyWindow* w) { w->close(); }, QString(), false},
        {"add after close",
         [this](TessalyWindow* w)
         {
             w->setCurrentFileFilter(slf);
             w->add(dataPath("b.slf"));
         },
         QString(), true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act(window);
        // Title and file path come from the same file name, and Qt's flag for the title bar has to
        // agree with the window's own answer to isModified().
        EXPECT_EQ(window->windowTitle(), titleNaming(step.file));
        EXPECT_EQ(window->windowFilePath(), step.file);
        EXPECT_EQ(window->isWindowModified(), step.modified);
        EXPECT_EQ(window->isModified(), step.modified);
    }
    // Pins the text the helper produces, so that helper and window cannot drift together
    // unnoticed. Qt replaces the [*] with its mark for a modified window.
    EXPECT_EQ(titleNaming(dataPath("c.tly")), QStringLiteral("Tessaly — c.tly[*]"));
}
