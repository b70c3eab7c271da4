/*
 * Gives each test a main window on temporary directories and answers the modal dialogs it opens.
 * SetUp() only lays out the plug-in tree; startWindow() points the shared configuration at it and
 * builds the window, so a test can change the tree in between. Dialogs block their caller in an
 * event loop of their own, so an answer has to be queued before the action that opens the dialog.
 * A polling timer then runs inside that loop, records what the dialog shows and closes it.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "model/EditTransaction.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "services/Configuration.h"

void WindowTest::SetUp()
{
    renderers = root.path() + "/Renderers";
    formats = root.path() + "/FileFormatPlugins";
    // QFile::copy() does not create directories, so both must exist before the copies below.
    QDir().mkpath(renderers);
    QDir().mkpath(formats);
    ASSERT_TRUE(QFile::copy(TESSALY_FIXTURE_DIR "/RecordingRendererA.so",
                            renderers + "/RecordingRendererA.so"));
    for (const char* codec : {"libTlyCodec.so", "libSurfelListCodec.so"})
    {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TESSALY_FORMAT_DIR "/") + codec, formats + "/" + codec));
    }
}

void WindowTest::TearDown()
{
    // A timer still waiting holds a callback that may point to this fixture, so it must not
    // outlive the test. Timers that have finished and deleted themselves read as null here, and
    // deleting null does nothing.
    for (const QPointer<QTimer>& timer : waitingAnswers)
    {
        delete timer.data();
    }
    delete window;
}

// The directories are set before the window is built on them. The window is kept even when
// start-up fails, so TearDown() still deletes it.
bool WindowTest::startWindow(bool resetSettings)
{
    Configuration* configuration = Configuration::getInstance();
    configuration->setRendererPluginDirectory(renderers);
    configuration->setFileFormatPluginDirectory(formats);
    configuration->setDataDirectory(data.path());
    window = new TessalyWindow(resetSettings);
    return window->isStartedUp();
}

bool WindowTest::restartWindow(bool resetSettings)
{
    QPointer<TessalyWindow> closing = window;
    // The window deletes itself once closed.
    static_cast<QWidget*>(window)->close();
    // Deferred deletions normally wait for an event loop, and none is running here, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    // After a failed check the old window is deleted anyway, so that two never exist side by side.
    if (!closing.isNull())
    {
        delete closing.data();
    }
    window = nullptr;
    return startWindow(resetSettings);
}

// Needs startWindow() to have run, as it sets the directory the format plug-in comes from. The
// surfels lie one unit apart on the x axis: the default of 3 gives x = 0, 1 and 2. Whatever the
// scene held before is lost.
void WindowTest::writeScene(const QString& path, const QString& filter, const QStringList& names,
                            int surfels)
{
    Scene* scene = Scene::getInstance();
    scene->reset(false, false);
    for (const QString& name : names)
    {
        Object* object = new Object(name);
        for (int i = 0; i < surfels; ++i)
        {
            object->getSurfelCollection()->addSurfel(false)->setPosition(
                Vector3D(static_cast<float>(i), 0, 0));
        }
        scene->addObject(object, true, false);
    }
    FileFormatPluginInterface* format =
        FileFormatPluginManager::getInstance()->getFileFormatPlugin(filter);
    ASSERT_NE(format, nullptr);
    ASSERT_TRUE(format->writeToFile(path, false));
    scene->reset(false, false);
}

void WindowTest::whenModal(std::function<bool(QWidget*)> answer)
{
    // Poll until the dialog runs its own event loop, then answer it once.
    QTimer* timer = new QTimer();
    waitingAnswers.emplace_back(timer);
    timer->setInterval(5);
    // The callback keeps its own copy of this counter, so each waiting answer has its own limit.
    int tries = 0;
    QObject::connect(timer, &QTimer::timeout,
                     [timer, answer, tries]() mutable
                     {
                         QWidget* modal = QApplication::activeModalWidget();
                         // answer() is called only while a modal widget is up, and a false result
                         // means to look again at the next tick. With 5 ms between ticks and a
                         // limit of 2000, the timer gives up after about 10 seconds.
                         if ((modal != nullptr && answer(modal)) || ++tries > 2000)
                         {
                             // The timer can't be deleted inside its own signal, and deleteLater()
                             // takes effect only later, so it is stopped first to prevent a second
                             // answer.
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start();
}

void WindowTest::makeChange()
{
    // The transaction spans the whole function and ends with its scope. It is told of the object
    // before the move, while the old position is still there.
    EditTransaction transaction(QStringLiteral("Change"));
    if (Object* object = Scene::getInstance()->getActiveObject())
    {
        transaction.aboutToMove(object);
        object->translate(1, 0, 0, false);
    }
    else
    {
        transaction.addObject(new Object(QStringLiteral("Added")), true);
    }
}

void WindowTest::answerMessageBox(const QString& button)
{
    whenModal(
        [this, button](QWidget* modal)
        {
            QMessageBox* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr)
            {
                return false;
            }
            // Title and text are read before the click, which closes the box.
            boxTitle = box->windowTitle();
            boxText = box->text();
            for (QAbstractButton* b : box->buttons())
            {
                // The text must match exactly, including the ampersand that marks a shortcut:
                // "&Save" is not found as "Save".
                if (b->text() == button)
                {
                    b->click();
                    return true;
                }
            }
            // The box is closed even without a matching button; otherwise its event loop would go
            // on and the test would hang instead of failing.
            ADD_FAILURE() << "no button " << button.toStdString() << " in "
                          << boxTitle.toStdString();
            box->reject();
            return true;
        });
}

void WindowTest::answerFileDialog(const QString& filter, const QString& file)
{
    whenModal(
        [this, filter, file](QWidget* modal)
        {
            QFileDialog* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr)
            {
                return false;
            }
            // Records how the dialog came up, before the filter and the file are changed below.
            dialogName = dialog->objectName();
            dialogDirectory = dialog->directory().absolutePath();
            dialogFilters = dialog->nameFilters();
            dialogPreselectedFilter = dialog->selectedNameFilter();
            if (file.isEmpty())
            {
                dialog->reject();
                return true;
            }
            dialog->selectNameFilter(filter);
            dialog->selectFile(file);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
}

QString WindowTest::message() const
{
    return window->statusBar()->currentMessage();
}

// Qt puts the modified mark in place of [*] only on display, and windowTitle() still returns the
// placeholder. For "/tmp/a.tly" the result is "Tessaly — a.tly[*]".
QString WindowTest::titleNaming(const QString& file)
{
    return file.isEmpty() ? QStringLiteral("Tessaly[*]")
                          : QStringLiteral("Tessaly — %1[*]").arg(QFileInfo(file).fileName());
}

// The names in the order of the chooser's entries, or an empty list when the window has no
// chooser.
QStringList WindowTest::objectNames() const
{
    QStringList names;
    QComboBox* chooser = window->findChild<QComboBox*>("object chooser");
    for (int i = 0; chooser != nullptr && i < chooser->count(); ++i)
    {
        names << chooser->itemText(i);
    }
    return names;
}
