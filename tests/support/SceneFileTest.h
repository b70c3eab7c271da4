#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/Scene.h"

// Files made by a test, in a folder of its own.
inline void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

inline QByteArray readBytes(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A fresh scene and a temporary folder for the files a format test reads and writes.
class SceneFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Scene::destroyInstance();
        scene = Scene::getInstance();
    }
    void TearDown() override { Scene::destroyInstance(); }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Scene* scene = nullptr;
};
