#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// What a command line without the window asks for.
struct BatchRequest
{
    enum class Command
    {
        None,
        Help,
        Version,
        Info,
        Convert,
        Render
    };

    Command command = Command::None;
    QStringList files;
    // --info
    bool json = false;
    // --convert
    bool activeOnly = false;
    // Every command that reads files; 0 when not given.
    int samples = 0;
    // --render
    QString picture;
    QSize size;
    bool fit = false;
    bool turn = false;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    // 0 when not given.
    int threads = 0;
    // Batch commands on the desktop's platform rather than the offscreen one.
    bool gui = false;
};

// The program's command line: the window with a file to open, or one of the batch commands that
// run without a window.
namespace BatchCommandLine
{

// Decided before the toolkit is up, so that a batch command never needs a display: any option
// other than --gui, --reset-settings and the toolkit's own asks for the batch mode.
bool asksForBatch(int argc, char** argv);
// The arguments without the toolkit's own options, which the toolkit takes itself.
QStringList getBatchArguments(int argc, char** argv);
// The file the window opens: the first argument that is not an option, or empty.
QString getWindowFile(const QStringList& arguments);
// Whether the window is to forget the settings of earlier runs and start from the defaults.
bool asksForSettingsReset(const QStringList& arguments);

// Parses the arguments (the program's name first); false with a one-line reason.
bool parse(const QStringList& arguments, BatchRequest* request, QString* error);
// One line per command.
QString getUsage();
// The usage, what the commands do, and every option.
QString getHelp();

// The largest picture side --size takes.
const int largestPictureSide = 16384;

} // namespace BatchCommandLine
