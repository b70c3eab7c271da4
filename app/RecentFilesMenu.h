#pragma once

#include <QMenu>
#include <QStringList>

// The File menu's "Open Recent": the files opened or saved last, newest first, each shown by its
// name with its full path as tool tip, and "Clear Menu" at the end. The list is kept in the
// program's settings, so it outlives the run; every change is stored at once.
class RecentFilesMenu : public QMenu
{
    Q_OBJECT

public:
    static constexpr int maximumFiles = 10;

    explicit RecentFilesMenu(QWidget* parent);

    // Absolute paths, newest first.
    QStringList getFiles() const { return files; }
    // Puts the file first (once), dropping the oldest beyond the maximum.
    void addFile(const QString& fileName);
    void removeFile(const QString& fileName);
    void clearFiles();

signals:
    // An entry was chosen whose file still exists.
    void fileChosen(const QString& fileName);

private:
    void choose(int index);
    void store();
    // Shows the list in the entries, which are made once: an entry may be the one being
    // triggered while the list changes.
    void update();

    QStringList files;
    QAction* entries[maximumFiles];
};
