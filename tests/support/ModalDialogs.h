#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Answers the modal dialogs a test opens, from inside their own event loops. A dialog that was
// expected but never opened fails the test when this object goes; one that opens unexpected is
// closed again after a while and fails the test, so it cannot block the run.
class ModalDialogs
{
public:
    ModalDialogs()
    {
        QObject::connect(&watchdog, &QTimer::timeout, [this] { watch(); });
        watchdog.start(5);
    }
    ~ModalDialogs()
    {
        int unanswered = 0;
        for (const QTimer* poll : owner.findChildren<QTimer*>())
        {
            unanswered += poll->isActive() ? 1 : 0;
        }
        EXPECT_EQ(unanswered, 0) << "expected dialogs that never opened";
    }
    ModalDialogs(const ModalDialogs&) = delete;
    ModalDialogs& operator=(const ModalDialogs&) = delete;

    // Call it just before the code that opens the dialog; answers wait in order of calls only
    // when their classes differ.
    template <typename Dialog> void answer(std::function<void(Dialog*)> respond)
    {
        auto* poll = new QTimer(&owner);
        QObject::connect(poll, &QTimer::timeout,
                         [poll, respond]
                         {
                             auto* dialog =
                                 qobject_cast<Dialog*>(QApplication::activeModalWidget());
                             if (dialog == nullptr)
                             {
                                 return;
                             }
                             // Stopped, not deleted: it is still running this slot.
                             poll->stop();
                             respond(dialog);
                         });
        poll->start(5);
    }

private:
    void watch()
    {
        QWidget* modal = QApplication::activeModalWidget();
        polls = modal != nullptr && modal == watched ? polls + 1 : 0;
        watched = modal;
        if (modal == nullptr || polls < 400)
        {
            return;
        }
        ADD_FAILURE() << "unanswered dialog \"" << modal->windowTitle().toStdString() << "\"";
        if (auto* dialog = qobject_cast<QDialog*>(modal))
        {
            dialog->reject();
        }
        else
        {
            modal->close();
        }
    }

    QObject owner;
    QTimer watchdog;
    QPointer<QWidget> watched;
    int polls = 0;
};
