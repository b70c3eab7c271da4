#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class FileFormatPluginInterface;
class FileReadControl;
class FileReadResult;
class QMainWindow;
class QWidget;

// Runs the first phase of a file read on a worker thread, so that the window stays painted and
// responsive while a large file is read: the status bar shows the reader's progress and a Cancel
// button (Escape does the same). Until the read has ended the program takes no other input, so
// that no second read and no command changes the scene meanwhile; the window's close button is
// left to the window.
class BackgroundRead : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundRead(QMainWindow* window);
    ~BackgroundRead() override;

    // Reads the file with the format on a worker thread and returns once that read has ended,
    // with its result on this thread. Null when the file could not be read (the format's
    // getReadReport() says why) or the read was cancelled (wasCancelled()).
    std::unique_ptr<FileReadResult> run(FileFormatPluginInterface* format, const QString& fileName);
    bool isRunning() const { return control != nullptr; }
    // Whether the last read was cancelled; a result it had all the same was dropped.
    bool wasCancelled() const { return cancelled; }

public slots:
    // Asks the running read to stop; the format stops at its next check.
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the window's input away while a read runs, and gives it back.
    void holdInput(bool hold);

    QMainWindow* window;
    // The running read's; null while none runs.
    FileReadControl* control = nullptr;
    bool cancelled = false;
    // The bars disabled while a read runs, to be enabled again.
    QList<QPointer<QWidget>> disabled;
};
