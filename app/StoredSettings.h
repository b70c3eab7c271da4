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
    // The folder the scene file dialogs start in; empty when none is stored or it is gone.
    QString restoreDialogFolder();
    // Once the tool bars exist.
    void restoreWindow(QMainWindow* window);
    // What the status bar says about the settings; empty when there is nothing to say.
    QString getNote() const;

    // Stores the settings as they are now; dialogPath is a file or a folder.
    static void save(const QMainWindow* window, const QString& dialogPath);

private:
    // Remembers what could not be used, for the note.
    void unusable(const QString& what);

    QSettings settings;
    bool reset;
    bool firstRun;
    QStringList unusables;
};
