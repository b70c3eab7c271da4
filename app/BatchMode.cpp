#include "BatchMode.h"

#include <QApplication>

#include "BatchCommandLine.h"
#include "BatchConvert.h"
#include "BatchInfo.h"
#include "BatchOutput.h"
#include "BatchRender.h"
#include "BatchSession.h"
#include "Version.h"

namespace BatchMode
{

namespace
{

QtMessageHandler toolkitHandler = nullptr;

// The toolkit notes a missing runtime folder at start-up, which no batch command uses; in a
// script that note would read like a problem with the files.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
    {
        return;
    }
    toolkitHandler(type, context, message);
}

// The parser's messages are sentences; the program's lines are not.
QString asLine(QString error)
{
    if (error.size() > 1 && error[0].isUpper() && error[1].isLower())
    {
        error[0] = error[0].toLower();
    }
    if (error.endsWith(QLatin1Char('.')))
    {
        error.chop(1);
    }
    return error;
}

int runCommand(const BatchRequest& request)
{
    BatchSession session;
    if (!session.loadFormats())
    {
        return 1;
    }
    switch (request.command)
    {
    case BatchRequest::Command::Info:
        return BatchInfo::run(session, request);
    case BatchRequest::Command::Convert:
        return BatchConvert::run(session, request);
    default:
        return BatchRender::run(session, request);
    }
}

} // namespace

int run(int argc, char** argv)
{
    BatchRequest request;
    QString error;
    if (!BatchCommandLine::parse(BatchCommandLine::getBatchArguments(argc, argv), &request, &error))
    {
        BatchOutput::printError(asLine(error));
        BatchOutput::printProgress(BatchCommandLine::getUsage());
        return 2;
    }
    if (request.command == BatchRequest::Command::Help)
    {
        BatchOutput::printResult(BatchCommandLine::getHelp());
        return 0;
    }
    if (request.command == BatchRequest::Command::Version)
    {
        BatchOutput::printResult(QStringLiteral("Tessaly %1\n").arg(Version::toString()));
        return 0;
    }
    if (!request.gui)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    toolkitHandler = qInstallMessageHandler(quietMessages);
    // The plug-ins are toolkit code and may use widgets, even without showing any.
    QApplication application(argc, argv);
    const int status = runCommand(request);
    qInstallMessageHandler(toolkitHandler);
    return status;
}

} // namespace BatchMode
