#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Lays out a renderer directory from the recording renderers A, B and C (built beside the
// tests in TESSALY_FIXTURE_DIR), e.g. {{"default", "A"}, {"", "B"}} puts A into default/ and
// B at the top.
typedef std::vector<std::pair<QString, QString>> Layout;

class RendererDirectory
{
public:
    explicit RendererDirectory(const Layout& layout = Layout())
    {
        for (const auto& [folder, type] : layout)
        {
            const QString dir = folder.isEmpty() ? root.path() : root.path() + "/" + folder;
            QDir().mkpath(dir);
            const QString library =
                QStringLiteral(TESSALY_FIXTURE_DIR "/RecordingRenderer%1.so").arg(type);
            EXPECT_TRUE(QFile::copy(library, dir + "/RecordingRenderer" + type + ".so"))
                << library.toStdString();
        }
    }
    QString path() const { return root.path(); }
    void addGarbage(const QString& name)
    {
        QFile file(root.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a shared library");
    }

private:
    QTemporaryDir root;
};
