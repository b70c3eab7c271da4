#include "ToolSettingsWindow.h"

#include <QHideEvent>
#include <QShowEvent>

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
    // Taken before the stack lays the widget out at the size of the one shown before; a page
    // laid out smaller than its contents (longer texts, another style's wider tabs) grows to
    // show them whole, as far as the page lets itself grow.
    const QSize size =
        widget->size().expandedTo(widget->sizeHint()).boundedTo(widget->maximumSize());
    addWidget(widget);
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    setCurrentWidget(widget);
}

void ToolSettingsWindow::showEvent(QShowEvent* event)
{
    QStackedWidget::showEvent(event);
    if (!event->spontaneous())
    {
        emit shownChanged(true);
    }
}

void ToolSettingsWindow::hideEvent(QHideEvent* event)
{
    QStackedWidget::hideEvent(event);
    if (!event->spontaneous())
    {
        emit shownChanged(false);
    }
}
