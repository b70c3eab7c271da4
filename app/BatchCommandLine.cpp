/*
 * Decides from the command line whether the program runs a batch command or opens its window, and
 * turns a batch command line into a BatchRequest. asksForBatch() looks at the raw arguments,
 * getBatchArguments() removes the toolkit's options from them, and parse() checks the rest and
 * fills the request or an error text. getWindowFile() and asksForSettingsReset() pick out what the
 * window needs. Options are described once, in a struct that parse() and getHelp() share.
 * Throughout, "--" ends the options, and a lone "-" counts as a file for the window.
 */
#include "BatchCommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace BatchCommandLine
{

namespace
{

// Neither this option nor the next asks for a batch command by itself, so asksForBatch() passes
// over both.
const char* const guiOption = "--gui";
// The window's own option.
const char* const resetSettingsOption = "--reset-settings";

// The toolkit takes these from the command line itself (with one dash or two); the window
// still opens with them. The first group takes a value.
const char* const toolkitOptionsWithValue[] = {"platform",        "platformpluginpath",
                                               "platformtheme",   "plugin",
                                               "qwindowgeometry", "geometry",
                                               "qwindowtitle",    "title",
                                               "qwindowicon",     "icon",
                                               "display",         "name",
                                               "session",         "style",
                                               "stylesheet"};
// These take no value, so the argument after them is looked at on its own.
const char* const toolkitFlags[] = {"reverse",     "nograb", "dograb",
                                    "widgetcount", "sync",   "testability"};

// 0: not a toolkit option; 1: a flag or an option with its value after "="; 2: an option whose
// value is the next argument.
int toolkitArguments(const char* argument)
{
    // Callers pass arguments that start with a dash, so the first character can be skipped
    // unchecked.
    const char* name = argument + 1;
    if (*name == '-')
    {
        ++name;
    }
    const char* equals = std::strchr(name, '=');
    // The name ends at "=" if there is one: "--platform=offscreen" is compared by its first 8
    // characters and gives 1, while "-platform" gives 2 because its value follows.
    const std::size_t length =
        equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
    // The lengths must agree as well, or "-plug" would pass for "plugin".
    const auto matches = [name, length](const char* option)
    { return std::strlen(option) == length && std::strncmp(option, name, length) == 0; };
    for (const char* option : toolkitOptionsWithValue)
    {
        if (matches(option))
        {
            return equals != nullptr ? 1 : 2;
        }
    }
    for (const char* option : toolkitFlags)
    {
        if (matches(option))
        {
            return 1;
        }
    }
    return 0;
}

// The options as the parser knows them. Where one has a short and a long name the long one comes
// last, because the error messages of parse() take names().last() and put two dashes before it.
struct Options
{
    QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
    QCommandLineOption version{{"v", "version"}, "Show the version and exit."};
    QCommandLineOption info{"info", "Describe each FILE: its format, its objects with their "
                                    "surfels, and the camera of a scene."};
    QCommandLineOption json{"json", "With --info: print one JSON document."};
    QCommandLineOption convert{"convert", "Read IN with the format that recognises it and write "
                                          "OUT in the format of its suffix."};
    QCommandLineOption activeOnly{"active-only",
                                  "With --convert: write only the active object of a scene."};
    QCommandLineOption samples{
        "samples", "Sample meshes into N surfels when they are read (all commands).", "N"};
    QCommandLineOption render{"render", "Draw FILE with the main renderer into a picture."};
    QCommandLineOption output{{"o", "output"},
                              "With --render: the picture to write; its suffix names the format.",
                              "PICTURE"};
    QCommandLineOption size{"size", "With --render: the picture's size (default 400x400).", "WxH"};
    QCommandLineOption fit{"fit", "With --render: frame the objects even when the file has a "
                                  "camera, looking in its direction."};
    QCommandLineOption turn{"turn",
                            "With --render: turn the view about the objects' centre, AZIMUTH "
                            "degrees about the vertical axis (positive: the front turns to the "
                            "right) and then ELEVATION degrees about the horizontal axis "
                            "(positive: the top tilts towards you).",
                            "AZIMUTH,ELEVATION"};
    QCommandLineOption threads{"threads", "With --render: draw on N threads (default: all cores).",
                               "N"};
    QCommandLineOption gui{"gui", "Run the batch commands on the desktop's platform instead of "
                                  "without a display."};
    QCommandLineOption resetSettings{"reset-settings",
                                     "Open the window with the default settings, forgetting those "
                                     "of earlier runs."};

    void addTo(QCommandLineParser& parser) const
    {
        // A new option has to be added to this list too; the parser would otherwise reject it as
        // unknown.
        for (const QCommandLineOption* option :
             {&help, &version, &info, &json, &convert, &activeOnly, &samples, &render, &output,
              &size, &fit, &turn, &threads, &gui, &resetSettings})
        {
            parser.addOption(*option);
        }
    }
};

// Accepts whole numbers from 1 to largest. On failure the target keeps its value, so a default set
// beforehand survives.
bool parsePositive(const QString& text, int largest, int* value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok);
    if (!ok || parsed < 1 || parsed > largest)
    {
        return false;
    }
    *value = parsed;
    return true;
}

bool parseSize(const QString& text, QSize* size)
{
    // The whole text has to match, so signs, blanks and units are refused: "640x480" gives 640 by
    // 480, while "640x" and "-1x5" fail.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    int width = 0;
    int height = 0;
    // The pattern lets 0 and overlong numbers through; parsePositive turns those away.
    if (!match.hasMatch() || !parsePositive(match.captured(1), largestPictureSide, &width) ||
        !parsePositive(match.captured(2), largestPictureSide, &height))
    {
        return false;
    }
    *size = QSize(width, height);
    return true;
}

// Reads two numbers separated by a comma: "30,-15" gives an azimuth of 30 and an elevation of -15,
// and blanks around either are allowed. The targets are written once both are valid.
bool parseTurn(const QString& text, float* azimuth, float* elevation)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
    {
        return false;
    }
    bool azimuthOk = false;
    bool elevationOk = false;
    const float a = parts[0].trimmed().toFloat(&azimuthOk);
    const float e = parts[1].trimmed().toFloat(&elevationOk);
    // toFloat also accepts words such as "inf" and "nan", which are no usable angles.
    if (!azimuthOk || !elevationOk || !std::isfinite(a) || !std::isfinite(e))
    {
        return false;
    }
    *azimuth = a;
    *elevation = e;
    return true;
}

// The options that only one command takes, and which.
struct CommandOption
{
    const QCommandLineOption* option;
    BatchRequest::Command command;
    const char* commandName;
};

} // namespace

// True as soon as an option is found that belongs neither to the window nor to the toolkit. A
// misspelt option counts too, so that parse() can report it instead of the window opening.
bool asksForBatch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
        {
            // What follows "--" are file names, and files alone open the window.
            return false;
        }
        // Files and a lone "-" do not decide anything; the search goes on, as an option may follow
        // them.
        if (argument[0] != '-' || argument[1] == '\0' || std::strcmp(argument, guiOption) == 0 ||
            std::strcmp(argument, resetSettingsOption) == 0)
        {
            continue;
        }
        const int toolkit = toolkitArguments(argument);
        if (toolkit == 0)
        {
            return true;
        }
        // Skips the value of an option that has it in the next argument: for "-platform offscreen"
        // the result is 2 and i moves on by one more. Otherwise the value would be taken for a
        // file.
        i += toolkit - 1;
    }
    return false;
}

// Copies the arguments without the toolkit's options and their values, which the parser does not
// know and would report as errors. The program's name stays in front, because
// QCommandLineParser::parse() expects it there.
QStringList getBatchArguments(int argc, char** argv)
{
    QStringList arguments;
    bool options = true;
    for (int i = 0; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (options && std::strcmp(argument, "--") == 0)
        {
            // The "--" itself is kept, since the parser needs it to tell files from options. After
            // it nothing is removed, even a file named "-style".
            options = false;
        }
        const int toolkit = options && i > 0 && argument[0] == '-' && argument[1] != '\0'
                                ? toolkitArguments(argument)
                                : 0;
        if (toolkit > 0)
        {
            i += toolkit - 1;
            continue;
        }
        arguments << QString::fromLocal8Bit(argument);
    }
    return arguments;
}

// Returns the first file named, or a null string. The list must not hold toolkit options any more,
// as a separate value like the one in "-platform offscreen" would be taken for the file.
QString getWindowFile(const QStringList& arguments)
{
    bool options = true;
    for (int i = 1; i < arguments.size(); ++i)
    {
        const QString& argument = arguments[i];
        // Just the first "--" is a separator; after it any argument is a file, so "-- -odd" gives
        // "-odd".
        if (options && argument == QLatin1String("--"))
        {
            options = false;
        }
        else if (!options || argument == QLatin1String("-") ||
                 !argument.startsWith(QLatin1Char('-')))
        {
            return argument;
        }
    }
    return QString();
}

bool asksForSettingsReset(const QStringList& arguments)
{
    // Stops at "--", behind which the same text would be a file name.
    for (int i = 1; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i)
    {
        if (arguments[i] == QLatin1String(resetSettingsOption))
        {
            return true;
        }
    }
    return false;
}

// Returns true with a complete request, or false with a message in error. The request may be
// partly filled after a failure, so callers must not use it then.
bool parse(const QStringList& arguments, BatchRequest* request, QString* error)
{
    QCommandLineParser parser;
    const Options options;
    options.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("files"), QString());
    // Unlike process(), parse() does not print or exit on an unknown option or a missing value;
    // the caller decides what happens.
    if (!parser.parse(arguments))
    {
        *error = parser.errorText();
        return false;
    }
    *request = BatchRequest();
    request->files = parser.positionalArguments();
    request->gui = parser.isSet(options.gui);

    using Command = BatchRequest::Command;
    // Help and version win over everything else, as users expect.
    if (parser.isSet(options.help) || parser.isSet(options.version))
    {
        // Help comes first if both are given. Returning here means that mistakes in the other
        // options are not reported.
        request->command = parser.isSet(options.help) ? Command::Help : Command::Version;
        return true;
    }
    if (parser.isSet(options.resetSettings))
    {
        *error = QStringLiteral("--reset-settings goes with the window, not with a batch command");
        return false;
    }
    const struct
    {
        const QCommandLineOption* option;
        Command command;
    } commands[] = {{&options.info, Command::Info},
                    {&options.convert, Command::Convert},
                    {&options.render, Command::Render}};
    // The commands are collected rather than refused at the second one, so the message can name
    // them all, as in "give only one of --info, --render".
    QStringList given;
    for (const auto& entry : commands)
    {
        if (parser.isSet(*entry.option))
        {
            given << QStringLiteral("--") + entry.option->names().last();
            request->command = entry.command;
        }
    }
    if (given.size() > 1)
    {
        *error = QStringLiteral("give only one of %1").arg(given.join(QStringLiteral(", ")));
        return false;
    }

    // Checked before the test for a missing command, so that "--json" alone is answered with
    // "--json goes with --info", which helps more than "no command given". An option that belongs
    // to one command needs a row here, or it is silently accepted with the others.
    const CommandOption commandOptions[] = {{&options.json, Command::Info, "--info"},
                                            {&options.activeOnly, Command::Convert, "--convert"},
                                            {&options.output, Command::Render, "--render"},
                                            {&options.size, Command::Render, "--render"},
                                            {&options.fit, Command::Render, "--render"},
                                            {&options.turn, Command::Render, "--render"},
                                            {&options.threads, Command::Render, "--render"}};
    for (const CommandOption& entry : commandOptions)
    {
        if (parser.isSet(*entry.option) && request->command != entry.command)
        {
            *error = QStringLiteral("--%1 goes with %2")
                         .arg(entry.option->names().last(), QLatin1String(entry.commandName));
            return false;
        }
    }
    // samples has no row in the table above because three commands take it, so its message is
    // chosen here.
    if (request->command == Command::None)
    {
        *error = parser.isSet(options.samples)
                     ? QStringLiteral("--samples goes with --info, --convert or --render")
                     : QStringLiteral("no command given");
        return false;
    }

    // 1073741824, which still fits an int.
    const int largestCount = 1 << 30;
    if (parser.isSet(options.samples) &&
        !parsePositive(parser.value(options.samples), largestCount, &request->samples))
    {
        *error = QStringLiteral("--samples needs a positive whole number, not '%1'")
                     .arg(parser.value(options.samples));
        return false;
    }
    switch (request->command)
    {
    case Command::Info:
        request->json = parser.isSet(options.json);
        if (request->files.isEmpty())
        {
            *error = QStringLiteral("--info needs at least one FILE");
            return false;
        }
        return true;
    case Command::Convert:
        request->activeOnly = parser.isSet(options.activeOnly);
        // The two files are told apart by their order: IN first, then OUT.
        if (request->files.size() != 2)
        {
            *error = QStringLiteral("--convert needs IN and OUT, got %1 file%2")
                         .arg(request->files.size())
                         .arg(request->files.size() == 1 ? "" : "s");
            return false;
        }
        return true;
    case Command::Render:
        // Rendering has more to check, which follows after the switch; the other commands are
        // complete here.
        break;
    default:
        return true;
    }

    if (request->files.size() != 1)
    {
        *error = QStringLiteral("--render needs one FILE, got %1").arg(request->files.size());
        return false;
    }
    request->picture = parser.value(options.output);
    // Covers a missing option as well as one with an empty value.
    if (request->picture.isEmpty())
    {
        *error = QStringLiteral("--render needs -o PICTURE");
        return false;
    }
    // The default is set first, and parseSize() replaces it when a size is given. The help text of
    // the size option names the same 400x400 and has to change with it.
    request->size = QSize(400, 400);
    if (parser.isSet(options.size) && !parseSize(parser.value(options.size), &request->size))
    {
        *error = QStringLiteral("--size needs WIDTHxHEIGHT of 1 to %1 pixels each, not '%2'")
                     .arg(largestPictureSide)
                     .arg(parser.value(options.size));
        return false;
    }
    request->fit = parser.isSet(options.fit);
    request->turn = parser.isSet(options.turn);
    // The angles are read just when the option is given; request->turn tells users of the request
    // whether they count.
    if (request->turn &&
        !parseTurn(parser.value(options.turn), &request->azimuth, &request->elevation))
    {
        *error = QStringLiteral("--turn needs AZIMUTH,ELEVATION in degrees, not '%1'")
                     .arg(parser.value(options.turn));
        return false;
    }
    const int largestThreads = 1024;
    // Without the option the request keeps the thread count that a new BatchRequest has.
    if (parser.isSet(options.threads) &&
        !parsePositive(parser.value(options.threads), largestThreads, &request->threads))
    {
        *error = QStringLiteral("--threads needs a whole number from 1 to %1, not '%2'")
                     .arg(largestThreads)
                     .arg(parser.value(options.threads));
        return false;
    }
    return true;
}

// The short summary, which getHelp() also puts at its top. A change to the options has to be
// repeated here by hand.
QString getUsage()
{
    return QStringLiteral("Usage: tessaly [FILE]\n"
                          "       tessaly --reset-settings [FILE]\n"
                          "       tessaly --info [--json] [--samples N] FILE...\n"
                          "       tessaly --convert [--active-only] [--samples N] IN OUT\n"
                          "       tessaly --render FILE -o PICTURE [--size WxH] [--fit] "
                          "[--turn AZIMUTH,ELEVATION] [--threads N] [--samples N]\n"
                          "       tessaly --help | --version\n");
}

QString getHelp()
{
    QCommandLineParser parser;
    const Options options;
    options.addTo(parser);
    // The parser's own help starts with a usage line of its own; the options follow it.
    const QString text = parser.helpText();
    // If the heading is not found, for instance because Qt's texts are translated, the index is -1
    // and the parser's whole text is shown, so the options are not lost.
    const qsizetype optionsStart = text.indexOf(QStringLiteral("Options:"));
    return getUsage() +
           QStringLiteral(
               "\nWithout an option Tessaly opens its window, with FILE if one is given, and "
               "with the settings it had when it was last closed (--reset-settings starts from "
               "the defaults instead). The "
               "commands below run without a window or a display, with the plug-ins of the "
               "program's own folder, and end with exit status 0 on success, 1 when a file "
               "cannot be read or written, and 2 for a command line they do not understand.\n"
               "Progress goes to standard error, results to standard output.\n\n") +
           (optionsStart >= 0 ? text.mid(optionsStart) : text);
}

} // namespace BatchCommandLine
