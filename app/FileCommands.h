#pragma once

#include <QObject>
#include <QString>

class FileFormatPluginInterface;
class QMainWindow;

// The main window's file commands: open, add, save, save as, close and the question before
// unsaved changes are dropped. All reading and writing is done by the file-format plug-ins; this
// class chooses the plug-in and the file name, asks the user, and keeps the window's caption,
// status bar and Save state in step. No answer and no failure loses what the user had: a scene is
// dropped only after it was saved or the user chose to drop it.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    static const QString allSupportedFilesFilter;

    // Messages and dialogs go to the window.
    explicit FileCommands(QMainWindow* window);

    // How a file name appears in messages: whole in quotes up to 16 characters, else two dots
    // and its last 14 characters in quotes.
    static QString getDisplayName(const QString& fileName);

    // The scene's file, which Save writes; empty while the scene has none.
    QString getCurrentFileName() const { return currentFileName; }
    // The filter of the scene's file, and the one load(fileName) and add(fileName) read with.
    QString getCurrentFileFilter() const { return currentFileFilter; }
    void setCurrentFileFilter(const QString& filter) { currentFileFilter = filter; }
    // Whether the scene differs from its file, as the edit history tells; setModified(false)
    // makes the history's present state the file's, setModified(true) leaves the file no state.
    bool isModified() const;
    bool isScenePresent() const { return scenePresent; }
    void setModified(bool on);
    void setScenePresent(bool present);

    void load();
    void load(const QString& fileName);
    void add();
    void add(const QString& fileName);
    // Adds a file whose format is found by probing; the scene keeps its file and filter.
    void addProbed(const QString& fileName);
    // Opens a file whose format is found by probing, after asking about unsaved changes.
    void openProbed(const QString& fileName);
    // True when the scene was written.
    bool save();
    bool saveAs();
    void close();
    // Asks before the window closes with unsaved changes; true when it may close.
    bool confirmClose();

    // Where the next file dialog starts.
    QString getDialogPath() const { return dialogPath; }
    void setDialogPath(const QString& path) { dialogPath = path; }

signals:
    void scenePresentChanged(bool present);
    void modifiedChanged(bool modified);
    // A file was read into the scene or the scene was written to it.
    void fileUsed(const QString& fileName);

private:
    enum class Answer
    {
        Save,
        Cancel,
        GoOn
    };
    // The question before unsaved changes are dropped.
    Answer askAboutChanges(const QString& saveText, const QString& goOnText);
    // True when the changes may be dropped: there are none, they were saved, or the user chose
    // to drop them.
    bool mayDropChanges(const QString& saveText, const QString& goOnText);
    // Asks for a file; the chosen name and filter, or false when the dialog was cancelled.
    bool chooseFile(const QString& objectName, const QString& filters, QString* fileName,
                    QString* filter);
    // Reads the file into the scene, replacing it or adding to it.
    void readScene(const QString& fileName, const QString& filter, bool adding);
    FileFormatPluginInterface* choosePlugin(const QString& fileName, const QString& filter,
                                            QString* message);
    // Asks before a format that holds one object drops the others; false when the user stops.
    bool mayDropOtherObjects(FileFormatPluginInterface* plugin);
    void showMessage(const QString& message);

    QMainWindow* window;
    QString currentFileName;
    QString currentFileFilter;
    // Where the next file dialog starts.
    QString dialogPath;
    bool scenePresent = false;
};
