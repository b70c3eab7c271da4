#pragma once

#include <QStackedWidget>

// The free-floating window that shows the current tool's settings widget, at that widget's
// size or wider where its contents need more. The widgets stay owned by their tools.
class ToolSettingsWindow : public QStackedWidget
{
    Q_OBJECT

public:
    static ToolSettingsWindow* getInstance();
    static void destroyInstance();

    // Takes the shown widget out (it goes back to its owner, not deleted) and shows this one.
    void showToolWidget(QWidget* widget);

signals:
    // Whenever the window is shown or hidden, by a command or by its own close button.
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ToolSettingsWindow();

    static ToolSettingsWindow* instance;
};
