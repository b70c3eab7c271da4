#include "RecentFilesMenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "FileCommands.h"
#include "StatusBar.h"

namespace
{

const char* const filesKey = "RecentFiles/files";

// One file is one entry, however it was named.
QString normalized(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// "&1 bunny.tly" ... "1&0 bunny.tly"; ampersands of the name are shown as they are.
QString entryText(int index, const QString& fileName)
{
    const QString number = index < 9 ? QStringLiteral("&%1").arg(index + 1) : QStringLiteral("1&0");
    return number + QLatin1Char(' ') +
           QFileInfo(fileName).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

RecentFilesMenu::RecentFilesMenu(QWidget* parent) : QMenu(QStringLiteral("Open &Recent"), parent)
{
    setObjectName(QStringLiteral("Open Recent"));
    setToolTipsVisible(true);
    for (int i = 0; i < maximumFiles; ++i)
    {
        entries[i] = addAction(QString());
        connect(entries[i], &QAction::triggered, this, [this, i] { choose(i); });
    }
    addSeparator();
    QAction* clearEntry = addAction(QStringLiteral("Clear Menu"));
    clearEntry->setObjectName(QStringLiteral("Clear Menu"));
    connect(clearEntry, &QAction::triggered, this, &RecentFilesMenu::clearFiles);

    // Whatever another version or a hand edit left there: paths only, each once, at most ten.
    for (const QString& file : QSettings().value(filesKey).toStringList())
    {
        const QString name = file.isEmpty() ? QString() : normalized(file);
        if (!name.isEmpty() && !files.contains(name) && files.size() < maximumFiles)
        {
            files << name;
        }
    }
    update();
}

void RecentFilesMenu::addFile(const QString& fileName)
{
    if (fileName.isEmpty())
    {
        return;
    }
    const QString name = normalized(fileName);
    files.removeAll(name);
    files.prepend(name);
    while (files.size() > maximumFiles)
    {
        files.removeLast();
    }
    store();
}

void RecentFilesMenu::removeFile(const QString& fileName)
{
    if (files.removeAll(normalized(fileName)) > 0)
    {
        store();
    }
}

void RecentFilesMenu::clearFiles()
{
    files.clear();
    store();
}

void RecentFilesMenu::choose(int index)
{
    if (index >= files.size())
    {
        return;
    }
    const QString file = files[index];
    if (!QFileInfo(file).isFile())
    {
        removeFile(file);
        StatusBar::getInstance()->showMessage(
            QStringLiteral("The file %1 is gone; it was taken off the recent files")
                .arg(FileCommands::getDisplayName(file)),
            8000);
        return;
    }
    emit fileChosen(file);
}

void RecentFilesMenu::store()
{
    QSettings().setValue(filesKey, files);
    update();
}

void RecentFilesMenu::update()
{
    for (int i = 0; i < maximumFiles; ++i)
    {
        const bool used = i < files.size();
        entries[i]->setVisible(used);
        entries[i]->setText(used ? entryText(i, files[i]) : QString());
        entries[i]->setToolTip(used ? files[i] : QString());
        entries[i]->setStatusTip(used ? files[i] : QString());
    }
    // Nothing to open and nothing to clear.
    menuAction()->setEnabled(!files.isEmpty());
}
