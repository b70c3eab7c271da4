#pragma once

#include <QObject>
#include <QString>
#include <memory>

class BackgroundRead;
class FileFormatPluginInterface;
class QMainWindow;

// The main window's file commands: open, add, save, save as, close and the question before
// unsaved changes are dropped. All reading and writing is done by the file-format plug-ins; this
// class chooses the plug-in and the file name, asks the user, and keeps the window's caption,
// status bar and Save state in step. No answer and no failure loses what the user had: a scene is
// dropped only after it was saved or the user chose to drop it, and a file that cannot be read,
// or whose read is cancelled, leaves the scene as it was. Files are read on a worker thread
// while the window stays responsive; the scene changes on this thread once the read is complete.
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

    // While a file is read no other file command runs.
    bool isReading() const;
    // When a file is being read: cancels the read and closes the window once it has ended
    // (asking about changes as ever), and true; false when no read runs.
    bool closeWindowAfterRead();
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
    // The format that will read the file asks for its reading options; false when the user
    // cancelled.
    bool askReadOptions(const QString& fileName, const QString& filter);
    // Reads the file into the scene, replacing it or adding to it.
    void readScene(const QString& fileName, const QString& filter, bool adding);
    // A format object of the caller's own; null with the status line and the reason for the
    // user when none reads the file.
    std::unique_ptr<FileFormatPluginInterface>
    choosePlugin(const QString& fileName, const QString& filter, QString* message, QString* reason);
    // The status line, and a box with the file's whole name and the reason.
    void reportReadFailure(const QString& fileName, bool adding, const QString& message,
                           const QString& reason);
    // True, with a message, while a file is read.
    bool refuseWhileReading();
    // "Tessaly — NAME" with the modified mark; the file's whole name is the window's file path.
    void showFileInTitle();
    // Asks before a format that holds one object drops the others; false when the user stops.
    bool mayDropOtherObjects(FileFormatPluginInterface* plugin);
    void showMessage(const QString& message);

    QMainWindow* window;
    BackgroundRead* backgroundRead;
    bool closeAfterRead = false;
    QString currentFileName;
    QString currentFileFilter;
    // Where the next file dialog starts.
    QString dialogPath;
    bool scenePresent = false;
};
