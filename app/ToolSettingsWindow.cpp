#include "ToolSettingsWindow.h"

ToolSettingsWindow* ToolSettingsWindow::instance = nullptr;

ToolSettingsWindow* ToolSettingsWindow::getInstance()
{
    if (instance == nullptr)
    {
        instance = new ToolSettingsWindow();
    }
    return instance;
}

void ToolSettingsWindow::destroyInstance()
{
    if (instance != nullptr)
    {
        instance->close();
        delete instance;
        instance = nullptr;
    }
}

ToolSettingsWindow::ToolSettingsWindow()
{
    setWindowTitle(QStringLiteral("Tool Settings"));
}

void ToolSettingsWindow::showToolWidget(QWidget* widget)
{
    if (QWidget* shown = currentWidget())
    {
        removeWidget(shown);
        // Without a parent again, so that this window never deletes another's widget.
        shown->setParent(nullptr);
    }
    if (widget == nullptr)
    {
        return;
    }
    // Taken before the stack lays the widget out at the size of the one shown before.
    const QSize size = widget->size();
    addWidget(widget);
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    setCurrentWidget(widget);
}
