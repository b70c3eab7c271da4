#pragma once

#include <QString>
#include <memory>

#include "utilities_export.h"

class QSplashScreen;

// The start-up picture with one line of news at a time.
class UTILITIES_EXPORT SplashScreen
{
public:
    static SplashScreen* getInstance();
    static void destroyInstance();

    void show();
    void showText(const QString& text);
    QString getText() const { return text; }

private:
    SplashScreen();
    ~SplashScreen();

    static SplashScreen* instance;
    std::unique_ptr<QSplashScreen> splash;
    QString text;
};
