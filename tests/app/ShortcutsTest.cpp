// No key does two things: every command of the window and every tool is walked, and no key
// sequence may be bound twice where both could answer it.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMap>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "DialogFixture.h"
#include "Surfel1.h"
#include "plugins/ToolInterface.h"
#include "services/Configuration.h"
#include "tools/ToolManager.h"

namespace
{

const Qt::KeyboardModifiers modifierSets[] = {
    Qt::NoModifier,
    Qt::ShiftModifier,
    Qt::ControlModifier,
    Qt::AltModifier,
    Qt::ControlModifier | Qt::ShiftModifier,
    Qt::AltModifier | Qt::ShiftModifier,
    Qt::ControlModifier | Qt::AltModifier,
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
};

// The keys a user might press for a command.
std::vector<int> candidateKeys()
{
    std::vector<int> keys;
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
    {
        keys.push_back(key);
    }
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
    {
        keys.push_back(key);
    }
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key)
    {
        keys.push_back(key);
    }
    for (int key : {Qt::Key_Space,    Qt::Key_Return,      Qt::Key_Escape,      Qt::Key_Backspace,
                    Qt::Key_Delete,   Qt::Key_Insert,      Qt::Key_Home,        Qt::Key_End,
                    Qt::Key_PageUp,   Qt::Key_PageDown,    Qt::Key_Left,        Qt::Key_Right,
                    Qt::Key_Up,       Qt::Key_Down,        Qt::Key_Plus,        Qt::Key_Minus,
                    Qt::Key_Equal,    Qt::Key_Comma,       Qt::Key_Period,      Qt::Key_Slash,
                    Qt::Key_Asterisk, Qt::Key_BracketLeft, Qt::Key_BracketRight})
    {
        keys.push_back(key);
    }
    return keys;
}

// The event a keyboard sends: printable keys carry their character unless Control is held.
QKeyEvent keyEvent(int key, Qt::KeyboardModifiers modifiers)
{
    QString text;
    if (!(modifiers & Qt::ControlModifier))
    {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
        {
            text = QChar(key);
            text = modifiers & Qt::ShiftModifier ? text : text.toLower();
        }
        else if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space ||
                 key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Equal ||
                 key == Qt::Key_Comma || key == Qt::Key_Period || key == Qt::Key_Slash ||
                 key == Qt::Key_Asterisk)
        {
            text = QChar(key);
        }
    }
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

QString name(const QKeySequence& key)
{
    return key.toString(QKeySequence::PortableText);
}

// The sequences a handler takes. One that takes a key whatever the modifiers is bound to the key
// alone: with Control or Alt the window's commands come first, as users expect.
std::set<QString> boundKeys(const std::function<bool(QKeyEvent*)>& takes)
{
    std::set<QString> bound;
    for (int key : candidateKeys())
    {
        QStringList taken;
        for (Qt::KeyboardModifiers modifiers : modifierSets)
        {
            QKeyEvent event = keyEvent(key, modifiers);
            if (takes(&event))
            {
                taken << name(QKeySequence(QKeyCombination(modifiers, Qt::Key(key))));
            }
        }
        if (taken.size() == static_cast<int>(std::size(modifierSets)))
        {
            taken = QStringList{name(QKeySequence(key))};
        }
        bound.insert(taken.begin(), taken.end());
    }
    return bound;
}

class ShortcutsTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Every tool of the program, with the brushes the painting tools need.
        Configuration* configuration = Configuration::getInstance();
        configuration->setToolDirectory(QStringLiteral(TESSALY_RUNTIME_DIR "/Tools"));
        configuration->setBrushDirectory(QStringLiteral(TESSALY_BRUSH_DIR));
    }

    QList<QToolButton*> toolButtons() const
    {
        QToolBar* bar = ToolManager::getInstance()->getToolBar();
        QList<QToolButton*> buttons;
        for (QToolButton* button :
             bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        {
            // Not the tool bar's own extension button.
            if (!button->objectName().startsWith(QLatin1String("qt_")))
            {
                buttons << button;
            }
        }
        return buttons;
    }

    // Makes the tool of the button the current one.
    static ToolInterface* choose(QToolButton* button)
    {
        if (!button->isChecked())
        {
            button->click();
        }
        return ToolManager::getInstance()->getCurrentTool();
    }
};

} // namespace

TEST_F(ShortcutsTest, NoKeySequenceIsBoundTwiceInOneContext)
{
    ASSERT_TRUE(startWithPlate(Surfel1::PROPERTY_DESCRIPTOR));

    // The window's commands: every action's shortcuts and the menu bar's mnemonics.
    QMap<QString, QStringList> commands;
    QStringList restoreKeys;
    std::set<const QAction*> seen;
    for (const QAction* action : window->findChildren<QAction*>())
    {
        if (!seen.insert(action).second)
        {
            continue;
        }
        const QString owner =
            action->objectName().isEmpty() ? action->text() : action->objectName();
        for (const QKeySequence& key : action->shortcuts())
        {
            // Shown in a menu only: the window hands these keys over after the current tool.
            if (action->shortcutContext() == Qt::WidgetShortcut)
            {
                restoreKeys << name(key);
                continue;
            }
            commands[name(key)] << owner;
        }
    }
    for (const QAction* top : window->menuBar()->actions())
    {
        const QKeySequence mnemonic = QKeySequence::mnemonic(top->text());
        if (!mnemonic.isEmpty())
        {
            commands[name(mnemonic)] << QStringLiteral("menu ") + top->text();
        }
    }
    for (auto it = commands.cbegin(); it != commands.cend(); ++it)
    {
        EXPECT_EQ(it.value().size(), 1)
            << it.key().toStdString() << " is bound to " << it.value().join(", ").toStdString();
    }
    EXPECT_EQ(restoreKeys.size(), 10);

    const QList<QToolButton*> buttons = toolButtons();
    ASSERT_GE(buttons.size(), 6);
    QToolButton* navigation = window->findChild<QToolButton*>("Navigation Tool");
    ASSERT_NE(navigation, nullptr);

    // The keys the window takes itself (camera moves, tool switches), with a tool current that
    // takes none.
    ToolInterface* navigator = choose(navigation);
    const std::set<QString> navigatorKeys = boundKeys(
        [navigator](QKeyEvent* event)
        {
            navigator->handleKeyPressEvent(event);
            return event->isAccepted();
        });
    EXPECT_TRUE(navigatorKeys.empty());
    const std::set<QString> windowKeys = boundKeys(
        [this, navigation](QKeyEvent* event)
        {
            choose(navigation);
            QCoreApplication::sendEvent(window, event);
            return event->isAccepted();
        });
    for (const char* key :
         {"Left", "Ctrl+Shift+Down", "Alt+Up", "PgUp", "Home", "+", "-", "C", "N", "S"})
    {
        EXPECT_EQ(windowKeys.count(key), 1u) << key;
    }
    for (const QString& key : windowKeys)
    {
        EXPECT_FALSE(commands.contains(key))
            << key.toStdString() << " moves the camera or switches the tool, but also is "
            << commands.value(key).join(", ").toStdString();
    }
    // The restore keys come last of all, after the tool and the window.
    for (const QString& key : restoreKeys)
    {
        EXPECT_FALSE(commands.contains(key)) << key.toStdString();
        EXPECT_EQ(windowKeys.count(key), 0u) << key.toStdString();
    }

    // Each tool's keys reach it only when neither a command nor the window takes them.
    int toolsWithKeys = 0;
    for (QToolButton* button : buttons)
    {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_TRUE(button->isEnabled());
        ToolInterface* tool = choose(button);
        const std::set<QString> keys = boundKeys(
            [button, tool](QKeyEvent* event)
            {
                choose(button);
                tool->handleKeyPressEvent(event);
                return event->isAccepted();
            });
        toolsWithKeys += keys.empty() ? 0 : 1;
        for (const QString& key : keys)
        {
            EXPECT_FALSE(commands.contains(key)) << key.toStdString() << " is the tool's and "
                                                 << commands.value(key).join(", ").toStdString();
            EXPECT_EQ(windowKeys.count(key), 0u) << key.toStdString() << " is the tool's and "
                                                 << "the window's";
        }
    }
    // The selection tool's digits, the colour picker's letters and the brush tool's keys.
    EXPECT_GE(toolsWithKeys, 3);
}
