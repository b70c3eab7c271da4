/*
 * Puts up a start-up picture through one lazily made object and writes the latest line of text
 * onto it. show() must come before showText() for a line to be seen; a line given earlier is only
 * stored. Without a QApplication no picture is made, and the text is still kept.
 */
#include "SplashScreen.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>

SplashScreen* SplashScreen::instance = nullptr;

namespace
{

QPixmap makeSplashPixmap()
{
    QPixmap pixmap(QStringLiteral("Resources/splash.png"));
    if (!pixmap.isNull())
    {
        return pixmap;
    }
    // Without the picture the program still says what it is doing.
    pixmap = QPixmap(420, 200);
    pixmap.fill(QColor(0x85, 0x98, 0xb5));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    // The rectangle loses 60 of its 200 pixels at the bottom, so the title is centred around y =
    // 70, clear of the message line that showText() puts at the lower edge.
    painter.drawText(pixmap.rect().adjusted(0, 0, 0, -60), Qt::AlignCenter,
                     QStringLiteral("Tessaly"));
    return pixmap;
}

bool haveWidgets()
{
    // A QPixmap or widget needs a QApplication; a plain QCoreApplication fails this cast, and so
    // does none at all.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

SplashScreen* SplashScreen::getInstance()
{
    if (instance == nullptr)
    {
        instance = new SplashScreen();
    }
    return instance;
}

void SplashScreen::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

SplashScreen::SplashScreen() = default;

SplashScreen::~SplashScreen() = default;

void SplashScreen::show()
{
    if (!haveWidgets())
    {
        return;
    }
    if (splash == nullptr)
    {
        splash = std::make_unique<QSplashScreen>(makeSplashPixmap());
    }
    splash->show();
    // The event loop may not be running yet during start-up, so pending paint events are handled
    // here.
    QCoreApplication::processEvents();
}

void SplashScreen::showText(const QString& line)
{
    text = line;
    if (splash != nullptr)
    {
        splash->showMessage(line, Qt::AlignBottom | Qt::AlignHCenter, Qt::white);
        QCoreApplication::processEvents();
    }
}
