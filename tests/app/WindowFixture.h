#pragma once

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "SceneFileTest.h"
#include "TemporarySettings.h"
#include "TessalyWindow.h"

class QMessageBox;

// A main window on a plug-in tree of its own: the recording renderer and the real scene and
// surfel list formats, and a data directory for the files the tests make.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window; false when start-up failed.
    bool startWindow(bool resetSettings = false);
    // Closes the window as the user does, which stores its settings, and starts it again, as a
    // new run of the program would.
    bool restartWindow(bool resetSettings = false);
    QString dataPath(const QString& name) const { return data.path() + "/" + name; }

    // A scene of objects with the given names and surfels each, written in the given format;
    // the scene is emptied again.
    void writeScene(const QString& path, const QString& filter, const QStringList& names,
                    int surfels = 3);

    // An edit, as the tools make them: moves the active object, or adds one to an empty scene.
    static void makeChange();

    // Answers the next modal message box with the button of that text; the box's title and
    // text are kept.
    void answerMessageBox(const QString& button);
    // Answers the next file dialog: chooses the filter and the file, or cancels when file is
    // empty.
    void answerFileDialog(const QString& filter, const QString& file);
    // Answers the next modal dialog that answer() takes (returns true for); others wait.
    void whenModal(std::function<bool(QWidget*)> answer);

    QString message() const;
    QStringList objectNames() const;
    // The window's title while the scene's file is the given one (none when empty).
    static QString titleNaming(const QString& file);

    // Each test starts without stored settings; a second window in one test finds what the first
    // stored.
    TemporarySettings settings;
    QTemporaryDir root;
    QTemporaryDir data;
    QString renderers;
    QString formats;
    TessalyWindow* window = nullptr;
    QString boxTitle;
    QString boxText;
    QString dialogName;
    QString dialogDirectory;
    QStringList dialogFilters;
    // The filter the dialog came up with.
    QString dialogPreselectedFilter;

private:
    // The answers still waiting for their dialog; they end with the test, which they point to.
    std::vector<QPointer<QTimer>> waitingAnswers;
};
