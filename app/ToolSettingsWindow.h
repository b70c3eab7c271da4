#pragma once

#include <QStackedWidget>

// The free-floating window that shows the current tool's settings widget, at exactly that
// widget's size. The widgets stay owned by their tools.
class ToolSettingsWindow : public QStackedWidget
{
    Q_OBJECT

public:
    static ToolSettingsWindow* getInstance();
    static void destroyInstance();

    // Takes the shown widget out (it goes back to its owner, not deleted) and shows this one.
    void showToolWidget(QWidget* widget);

private:
    ToolSettingsWindow();

    static ToolSettingsWindow* instance;
};
