/*
 * Opens the main window's dialogs from menu actions and manages how long each dialog lives. A
 * triggered action calls its handler, which fetches the dialog through a getter, creating it if
 * needed, and then brings it to the front. The unique_ptr members hold the only ownership, and an
 * empty one means the dialog does not exist at the moment. The image folder and animation
 * directory can be set before their dialogs exist; once a dialog is there, its own value is the
 * one reported.
 */
#include "DialogCommands.h"

#include <QAction>
#include <QMainWindow>

#include "AnimationDialogImpl.h"
#include "BrushViewerImpl.h"
#include "ConfigurationDialogImpl.h"
#include "ImageExportDialogImpl.h"
#include "StatisticsDialogImpl.h"
#include "SurfelPropertiesDialogImpl.h"

namespace
{

// objectName empty: the action has no name.
QAction* makeAction(QObject* parent, const QString& text, const QString& menuText,
                    const QString& objectName, const QString& whatsThis = QString())
{
    // The menu text carries the mnemonic while the tips and icon text stay plain: "S&ettings..."
    // makes E the menu's access key, and the tool tip reads "Settings...". The parent owns the
    // action.
    QAction* action = new QAction(menuText, parent);
    action->setObjectName(objectName);
    action->setToolTip(text);
    action->setStatusTip(text);
    action->setIconText(text);
    action->setWhatsThis(whatsThis);
    return action;
}

// Creates the dialog on the first call and returns the same one afterwards. The unique_ptr keeps
// ownership, so callers must not delete the pointer or keep it beyond destroyDialogs().
template <typename Dialog> Dialog* made(std::unique_ptr<Dialog>& dialog)
{
    if (dialog == nullptr)
    {
        dialog = std::make_unique<Dialog>();
    }
    return dialog.get();
}

// Closing comes before deletion so that the dialog's overridden close and hide handlers run while
// the object is still whole; from a base class destructor they would no longer be reached. The
// reset leaves the pointer empty, so a second call does nothing and a later getter builds a new
// dialog.
template <typename Dialog> void close(std::unique_ptr<Dialog>& dialog)
{
    if (dialog != nullptr)
    {
        dialog->close();
        dialog.reset();
    }
}

} // namespace

// The window is the parent of the actions as well as of this object, so Qt deletes them with the
// window and the destructor here leaves them alone.
DialogCommands::DialogCommands(QMainWindow* window)
    : QObject(window),
      exportImageAction(makeAction(
          window, QStringLiteral("Export image buffer into image file"),
          QStringLiteral("Export image..."), QString(),
          QStringLiteral("Export the image buffer into an image file of user specified format"))),
      surfelPropertiesAction(makeAction(
          window, QStringLiteral("Surfel Properties..."), QStringLiteral("&Surfel Properties..."),
          QStringLiteral("Surfel Properties..."),
          QStringLiteral("Choose the supported properties for the Surfels."))),
      settingsAction(makeAction(window, QStringLiteral("Settings..."),
                                QStringLiteral("S&ettings..."), QStringLiteral("Settings"),
                                QStringLiteral("Configure Tessaly."))),
      animateAction(makeAction(window, QStringLiteral("Animate..."), QStringLiteral("&Animate..."),
                               QStringLiteral("Animate"))),
      statisticsAction(makeAction(window, QStringLiteral("Statistics..."),
                                  QStringLiteral("&Statistics..."), QStringLiteral("Statistics"))),
      brushAction(makeAction(window, QStringLiteral("Show Available Brushes"),
                             QStringLiteral("&Brush..."), QStringLiteral("Brush..."),
                             QStringLiteral("View the available brushes.")))
{
    connect(exportImageAction, &QAction::triggered, this, &DialogCommands::handleImageExport);
    connect(surfelPropertiesAction, &QAction::triggered, this,
            &DialogCommands::handleSurfelProperties);
    connect(settingsAction, &QAction::triggered, this, &DialogCommands::handleConfiguration);
    connect(animateAction, &QAction::triggered, this, &DialogCommands::handleAnimation);
    connect(statisticsAction, &QAction::triggered, this, &DialogCommands::handleStatistics);
    connect(brushAction, &QAction::triggered, this, &DialogCommands::handleViewBrush);
}

// The members would delete the dialogs by themselves, but without closing them first. The
// destructor also has to be defined here, where the dialog types are complete, because the header
// only declares them.
DialogCommands::~DialogCommands()
{
    destroyDialogs();
}

void DialogCommands::destroyDialogs()
{
    close(statisticsDialog);
    close(configurationDialog);
    close(imageExportDialog);
    // Hiding stops the animation; deleting it waits for the frames still to be written.
    close(animationDialog);
    close(surfelPropertiesDialog);
    close(brushViewer);
}

ConfigurationDialogImpl* DialogCommands::getConfigurationDialog()
{
    return made(configurationDialog);
}

// The stored folder is handed over only at creation. Passing it on every call would overwrite a
// folder chosen in the dialog since then.
ImageExportDialogImpl* DialogCommands::getImageExportDialog()
{
    if (imageExportDialog == nullptr)
    {
        made(imageExportDialog)->setFolder(imageFolder);
    }
    return imageExportDialog.get();
}

// As with the image folder, the stored directory only seeds a new dialog.
AnimationDialogImpl* DialogCommands::getAnimationDialog()
{
    if (animationDialog == nullptr)
    {
        made(animationDialog)->setDirectory(animationDirectory);
    }
    return animationDialog.get();
}

// Asking for the folder does not create the dialog: without one, the value last set here is
// returned.
QString DialogCommands::getImageFolder() const
{
    return imageExportDialog != nullptr ? imageExportDialog->getFolder() : imageFolder;
}

// The member is updated even when the dialog exists, so that a dialog made again after
// destroyDialogs() starts with this folder.
void DialogCommands::setImageFolder(const QString& folder)
{
    imageFolder = folder;
    if (imageExportDialog != nullptr)
    {
        imageExportDialog->setFolder(folder);
    }
}

QString DialogCommands::getAnimationDirectory() const
{
    return animationDialog != nullptr ? animationDialog->getDirectory() : animationDirectory;
}

void DialogCommands::setAnimationDirectory(const QString& directory)
{
    animationDirectory = directory;
    if (animationDialog != nullptr)
    {
        animationDialog->setDirectory(directory);
    }
}

StatisticsDialogImpl* DialogCommands::getStatisticsDialog()
{
    return made(statisticsDialog);
}

SurfelPropertiesDialogImpl* DialogCommands::getSurfelPropertiesDialog()
{
    return made(surfelPropertiesDialog);
}

BrushViewerImpl* DialogCommands::getBrushViewer()
{
    return made(brushViewer);
}

// Showing a dialog that is already visible does not bring it forward, so it is also raised above
// the other windows and given the keyboard focus.
void DialogCommands::showAndRaise(QWidget* dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DialogCommands::handleConfiguration()
{
    showAndRaise(getConfigurationDialog());
}

void DialogCommands::handleImageExport()
{
    showAndRaise(getImageExportDialog());
}

void DialogCommands::handleAnimation()
{
    showAndRaise(getAnimationDialog());
}

void DialogCommands::handleStatistics()
{
    showAndRaise(getStatisticsDialog());
}

void DialogCommands::handleSurfelProperties()
{
    showAndRaise(getSurfelPropertiesDialog());
}

void DialogCommands::handleViewBrush()
{
    showAndRaise(getBrushViewer());
}
