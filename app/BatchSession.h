#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

class BatchProgress;

// The core without the window, for one batch command: the settings, the file formats and, when
// asked, the renderers of the program's own folder (so that the commands work from any working
// directory), and the scene the formats fill. No tool, no resource and no window is loaded. The
// end of the session takes it all down again, renderers and formats before their libraries.
class BatchSession
{
public:
    // What the format that read a file says about it.
    struct ReadFile
    {
        QString format; // the format's file-dialog filter
        bool storesCamera = false;
        bool holdsSeveralObjects = false;
        QString report; // what the read has to tell beyond its success
    };

    BatchSession();
    ~BatchSession();
    BatchSession(const BatchSession&) = delete;
    BatchSession& operator=(const BatchSession&) = delete;

    // False, with the reason printed, when the program's folder holds none.
    bool loadFormats();
    bool loadRenderers();

    // Reads the file into the scene in place of what it held, with the format that recognises
    // its first bytes, as the window opens a file. samples > 0 is handed to the format first.
    // False, with the reason printed, when the file cannot be read; the scene is then empty.
    bool read(const QString& fileName, int samples, ReadFile* file);

    // Why the last read failed.
    QString getLastError() const { return lastError; }

    BatchProgress& getProgress() { return *progress; }

    // Whether a file can be written there, as far as can be told before it is; false with the
    // reason printed. Commands check before they read, so that a long read is not wasted.
    static bool checkTarget(const QString& fileName);
    // "Surfel List File" of "Surfel List File (*.slf)".
    static QString getFormatName(const QString& filter);
    // A folder beside the executable.
    static QString getProgramFolder(const QString& name);
    // A debug line with the time since the session began.
    void logStep(const char* step);

private:
    bool cannotRead(const QString& fileName, const QString& reason);

    std::unique_ptr<BatchProgress> progress;
    QString lastError;
    QElapsedTimer clock;
};
