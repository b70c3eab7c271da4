#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

class BrushChooserTool;
class QMainWindow;

// The settings a user expects to find again at the next start: the six directories, the main and
// preview renderer types and their shading, the view frustum, the light direction, the brush
// chooser's display, the folder of the scene file dialogs, and the window's geometry and tool
// bars. They are kept with QSettings under the organisation and application names that main
// sets. Restoring sets only what was stored and still makes sense; anything else keeps its
// default and is named in the note for the status bar.
class StoredSettings
{
public:
    // reset: what was stored is dropped, and the run starts from the defaults.
    explicit StoredSettings(bool reset);

    // Before the managers load their plug-ins and resources.
    void restoreDirectories();
    // Once the renderers are loaded and before they are made.
    void restoreViewing();
    void restoreBrushDisplay(BrushChooserTool* chooser);
    // Where the file dialogs start: the scene dialogs, the image export and the animation's
    // frames. A path is a folder, or for the scenes also a file.
    struct DialogFolders
    {
        QString scenes;
        QString images;
        QString animation;
    };
    // Each empty when none is stored or it is gone.
    DialogFolders restoreDialogFolders();
    // Once the tool bars exist.
    void restoreWindow(QMainWindow* window);
    // What the status bar says about the settings; empty when there is nothing to say.
    QString getNote() const;

    // Stores the settings as they are now.
    static void save(const QMainWindow* window, const DialogFolders& folders);

private:
    // Remembers what could not be used, for the note.
    void unusable(const QString& what);
    // fallback: where the dialog starts instead, for the note.
    QString restoreFolder(const char* key, const char* what, const char* fallback);

    QSettings settings;
    bool reset;
    bool firstRun;
    QStringList unusables;
};
