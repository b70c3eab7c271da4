/*
 * Checks brushes from their channel slots through saving and loading to the preview strip. The
 * slot tests work in memory; the BrushFiles tests each have a temporary directory in which they
 * write definitions and bitmaps, then load them or let a save fail. A definition lists the size,
 * the channel count and one line per channel, and its bitmaps lie beside it. A broken definition
 * fails the load, whereas a bad bitmap costs just its own channel or alpha. A save that fails must
 * leave the earlier files as they were.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "BrushTestImages.h"
#include "FileSizeLimit.h"
#include "ReadOnlyDirectory.h"
#include "StatusBar.h"
#include "model/SurfelInterface.h"
#include "resources/Brush.h"

typedef SurfelInterface S;

namespace
{

// A brush directory of its own per test.
class BrushFiles : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString directory() const { return dir.path(); }

    // "Soft Dot", 16 x 16: a colour channel with alpha, a position channel without, and a
    // shininess channel with alpha.
    static std::unique_ptr<Brush> makeSoftDot()
    {
        auto brush = std::make_unique<Brush>(QStringLiteral("Soft Dot"), QSize(16, 16));
        // Larger than the brush on purpose, so that the round trip can show that the bitmap is
        // stored at its own 20 x 20 and not at 16 x 16.
        const QImage colour = makeTestImage(20, 20, 1);
        const QImage alpha = makeTestImage(16, 16, 2);
        const QImage height = makeTestImage(16, 16, 3);
        const QImage shine = makeTestImage(8, 8, 4);
        brush->setChannel(S::DIFFUSE_COLOR, 1.0f, &colour);
        brush->setAlphaChannel(S::DIFFUSE_COLOR, &alpha);
        brush->setChannel(S::POSITION, 1.0f, &height);
        brush->setChannel(S::SHININESS, 1.0f, &shine);
        brush->setAlphaChannel(S::SHININESS, &alpha);
        return brush;
    }

    void writeDefinition(const QString& name, const QByteArray& text)
    {
        // In a helper ASSERT leaves just the helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(writeAll(path(name), text));
    }

    void writeBitmap(const QString& name, const QImage& image)
    {
        ASSERT_TRUE(image.save(path(name), "BMP"));
    }

    QTemporaryDir dir;
};

// Compares the first components of two channels; the caller says how many. For a position that is
// one of two, since the second does not come from the bitmap.
void expectSameComponents(const BrushChannel* a, const BrushChannel* b, int components)
{
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->getNOfComponents(), b->getNOfComponents());
    for (int i = 0; i < components; ++i)
    {
        const ChannelComponent* ca = a->getComponent(i);
        const ChannelComponent* cb = b->getComponent(i);
        ASSERT_EQ(ca->getNOfValues(), cb->getNOfValues());
        for (int k = 0; k < ca->getNOfValues(); ++k)
        {
            // Exact equality is meant: both sides are computed from the same stored colours in the
            // same way, so not even rounding may differ.
            ASSERT_EQ(ca->getValues()[k], cb->getValues()[k]) << "component " << i << " at " << k;
        }
    }
}

} // namespace

TEST(BrushSlots, FollowTheEditablePropertiesAndNothingElse)
{
    // The order is the slot order, which the preview's tiles also follow.
    const int expected[] = {S::DIFFUSE_COLOR,
                            S::POSITION,
                            S::SPECULAR_COLOR,
                            S::AMBIENT_COEFFICIENT,
                            S::DIFFUSE_COEFFICIENT,
                            S::SPECULAR_COEFFICIENT,
                            S::SHININESS};
    for (int slot = 0; slot < Brush::slotCount; ++slot)
    {
        EXPECT_EQ(Brush::getSlotProperty(slot), expected[slot]);
        // The two lookups must be inverses of each other for every slot.
        EXPECT_EQ(Brush::getSlot(expected[slot]), slot);
    }
    Brush brush(QStringLiteral("b"), QSize(4, 4));
    const QImage image = makeTestImage(4, 4, 0);
    // None of these has a slot. Setting a channel for them is silently ignored, and asking for it
    // gives null.
    for (int property : {int(S::NORMAL), int(S::RADIUS), int(S::TEXTURE_COORDINATE), 3})
    {
        brush.setChannel(property, 1.0f, &image);
        brush.setAlphaChannel(property, &image);
        EXPECT_EQ(brush.getChannel(property), nullptr) << property;
        EXPECT_FALSE(brush.hasChannel(property)) << property;
        EXPECT_FALSE(brush.hasAlphaChannel(property)) << property;
    }
    EXPECT_EQ(brush.getNumOfUsedChannels(), 0);
}

TEST(BrushSlots, ChannelsTakeTheComponentCountOfTheirProperty)
{
    Brush brush(QStringLiteral("b"), QSize(4, 2));
    const QImage image = makeTestImage(4, 4, 0);
    for (int slot = 0; slot < Brush::slotCount; ++slot)
    {
        const int property = Brush::getSlotProperty(slot);
        brush.setChannel(property, 1.0f, &image);
        brush.setAlphaChannel(property, &image);
        // The count depends on the property and not on the bitmap; an alpha channel has one
        // component whatever its property.
        EXPECT_EQ(brush.getChannel(property)->getNOfComponents(),
                  S::getNumOfPropertyBrushComponents(property));
        EXPECT_EQ(brush.getAlphaChannel(property)->getNOfComponents(), 1);
        EXPECT_EQ(brush.getChannel(property)->getSize(), QSize(4, 2));
    }
    // Alpha channels are not counted: seven slots with both kinds set give 7, not 14.
    EXPECT_EQ(brush.getNumOfUsedChannels(), 7);
    brush.removeChannel(S::POSITION);
    brush.removeAlphaChannel(S::SHININESS);
    EXPECT_FALSE(brush.hasChannel(S::POSITION));
    // Channel and alpha are removed independently, so a slot can keep its alpha without a channel.
    EXPECT_TRUE(brush.hasAlphaChannel(S::POSITION));
    EXPECT_FALSE(brush.hasAlphaChannel(S::SHININESS));
    // One less for the position; taking away the shininess alpha does not change the count.
    EXPECT_EQ(brush.getNumOfUsedChannels(), 6);
    brush.removeAllChannels();
    brush.removeAllAlphaChannels();
    EXPECT_EQ(brush.getNumOfUsedChannels(), 0);
    EXPECT_FALSE(brush.hasAlphaChannel(S::POSITION));
}

TEST(BrushSlots, ACopyOwnsChannelsOfItsOwn)
{
    const QImage image = makeTestImage(4, 4, 5);
    Brush original(QStringLiteral("o"), QSize(4, 4));
    original.setChannel(S::SPECULAR_COLOR, 1.0f, &image);
    original.setAlphaChannel(S::SPECULAR_COLOR, &image);
    auto copy = std::make_unique<Brush>(&original);
    // Emptied after the copy was made: if the two shared channels, the checks below would fail.
    original.removeAllChannels();
    original.removeAllAlphaChannels();
    EXPECT_EQ(copy->getName(), QStringLiteral("o"));
    EXPECT_EQ(copy->getSize(), QSize(4, 4));
    ASSERT_TRUE(copy->hasChannel(S::SPECULAR_COLOR));
    ASSERT_TRUE(copy->hasAlphaChannel(S::SPECULAR_COLOR));
    EXPECT_EQ(*copy->getChannel(S::SPECULAR_COLOR)->getBitmap(), image);
}

TEST_F(BrushFiles, RoundTripKeepsNameBlanksChannelsAndAlpha)
{
    const std::unique_ptr<Brush> saved = makeSoftDot();
    // save() gives 1 for success and -1 for failure, and load() does the same.
    ASSERT_EQ(saved->save(directory()), 1);

    // Blanks stay in the definition's name and become underscores in the bitmaps' names.
    const QByteArray expected = "KVLRBDFT\n16 16\n3\n"
                                "8 Soft_DotDiff.Color.bmp alpha Soft_DotDiff.Coloralpha.bmp\n"
                                "1 Soft_DotPosition.bmp noalpha\n"
                                "512 Soft_DotShininess.bmp alpha Soft_DotShininessalpha.bmp\n";
    // The comparison is byte for byte, so it fixes the order of the lines as well: they follow the
    // slots, not the property numbers, which is why 8 comes before 1.
    EXPECT_EQ(readAll(path("Soft Dot.kvb")), expected);
    for (const char* bitmap :
         {"Soft_DotDiff.Color.bmp", "Soft_DotDiff.Coloralpha.bmp", "Soft_DotPosition.bmp",
          "Soft_DotShininess.bmp", "Soft_DotShininessalpha.bmp"})
    {
        EXPECT_TRUE(QFile::exists(path(bitmap))) << bitmap;
    }
    EXPECT_EQ(QImage(path("Soft_DotDiff.Color.bmp")).size(), QSize(20, 20))
        << "bitmaps keep their own resolution";

    Brush loaded;
    ASSERT_EQ(loaded.load(directory(), QStringLiteral("Soft Dot.kvb")), 1);
    // The name is taken from the definition's file name, where the blank survived.
    EXPECT_EQ(loaded.getName(), QStringLiteral("Soft Dot"));
    EXPECT_EQ(loaded.getDirectory(), directory());
    EXPECT_EQ(loaded.getSize(), QSize(16, 16));
    EXPECT_EQ(loaded.getNumOfUsedChannels(), 3);
    expectSameComponents(loaded.getChannel(S::DIFFUSE_COLOR), saved->getChannel(S::DIFFUSE_COLOR),
                         3);
    expectSameComponents(loaded.getAlphaChannel(S::DIFFUSE_COLOR),
                         saved->getAlphaChannel(S::DIFFUSE_COLOR), 1);
    expectSameComponents(loaded.getChannel(S::SHININESS), saved->getChannel(S::SHININESS), 1);
    EXPECT_FALSE(loaded.hasAlphaChannel(S::POSITION));
    // Images of different formats never compare equal, and the format after loading is up to the
    // BMP reader, so both are brought to RGB32.
    EXPECT_EQ(
        loaded.getChannel(S::DIFFUSE_COLOR)->getBitmap()->convertToFormat(QImage::Format_RGB32),
        makeTestImage(20, 20, 1));

    // The position channel has two components; only the first comes from its bitmap.
    const BrushChannel* position = loaded.getChannel(S::POSITION);
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->getNOfComponents(), 2);
    // Just the first component is compared with the saved one; the second is checked for zeros
    // below.
    expectSameComponents(position, saved->getChannel(S::POSITION), 1);
    const ChannelComponent* second = position->getComponent(1);
    bool untouched = true;
    for (int k = 0; k < second->getNOfValues(); ++k)
    {
        untouched &= second->getValues()[k] == 0.0f;
    }
    EXPECT_TRUE(untouched);
}

TEST_F(BrushFiles, AMissingBitmapDropsOnlyItsChannel)
{
    ASSERT_EQ(makeSoftDot()->save(directory()), 1);
    ASSERT_TRUE(QFile::remove(path("Soft_DotPosition.bmp")));
    // The file exists but cannot be decoded. It is the alpha bitmap, so the shininess keeps its
    // channel and loses its alpha.
    ASSERT_TRUE(writeAll(path("Soft_DotShininessalpha.bmp"), "not an image"));
    Brush loaded;
    // Still a success, since the definition itself is intact.
    ASSERT_EQ(loaded.load(directory(), QStringLiteral("Soft Dot.kvb")), 1);
    EXPECT_FALSE(loaded.hasChannel(S::POSITION));
    EXPECT_TRUE(loaded.hasChannel(S::DIFFUSE_COLOR));
    EXPECT_TRUE(loaded.hasAlphaChannel(S::DIFFUSE_COLOR));
    EXPECT_TRUE(loaded.hasChannel(S::SHININESS));
    EXPECT_FALSE(loaded.hasAlphaChannel(S::SHININESS));
}

TEST_F(BrushFiles, ABadFileEndsTheLoadCleanly)
{
    // The one real bitmap, so that a channel missing in a case is due to the text and not to the
    // file.
    writeBitmap("c.bmp", makeTestImage(4, 4, 1));
    // Words that are too long for their place: one for a bitmap name, the other where alpha or
    // noalpha belongs.
    const QByteArray longName = QByteArray(512, 'n');
    const QByteArray longAlpha = QByteArray(128, 'a');
    struct Case
    {
        const char* what;
        QByteArray text;
        int channelsLeft; // channels read before the fault stay
    };
    // A channel is in place before its alpha word is read, so a fault there leaves 1. 4294967300
    // is 2^32 + 4 and would pass as a width of 4 if it wrapped round. A count of 3 with one line
    // keeps that channel, while 2000000000 is refused before any line is read and leaves 0.
    const Case cases[] = {
        {"bad magic", "KVLRBDFX\n4 4\n1\n8 c.bmp noalpha\n", 0},
        {"short magic", "KVLR", 0},
        {"empty file", "", 0},
        {"normal channel", "KVLRBDFT\n4 4\n2\n8 c.bmp noalpha\n2 c.bmp noalpha\n", 1},
        {"property without slot", "KVLRBDFT\n4 4\n1\n1024 c.bmp noalpha\n", 0},
        {"fewer lines than announced", "KVLRBDFT\n4 4\n3\n8 c.bmp noalpha\n", 1},
        {"missing alpha word", "KVLRBDFT\n4 4\n1\n8 c.bmp", 1},
        {"missing alpha bitmap word", "KVLRBDFT\n4 4\n1\n8 c.bmp alpha\n", 1},
        {"missing bitmap word", "KVLRBDFT\n4 4\n1\n8\n", 0},
        {"missing height", "KVLRBDFT\n4", 0},
        {"word where a number belongs", "KVLRBDFT\nfour 4\n0\n", 0},
        {"negative width", "KVLRBDFT\n-4 4\n0\n", 0},
        {"zero height", "KVLRBDFT\n4 0\n0\n", 0},
        {"huge size", "KVLRBDFT\n100000 100000\n1\n8 c.bmp noalpha\n", 0},
        {"size beyond int", "KVLRBDFT\n4294967300 4\n0\n", 0},
        {"negative count", "KVLRBDFT\n4 4\n-1\n", 0},
        {"huge count", "KVLRBDFT\n4 4\n2000000000\n8 c.bmp noalpha\n", 0},
        {"overlong bitmap word", "KVLRBDFT\n4 4\n1\n8 " + longName + " noalpha\n", 0},
        {"overlong alpha word", "KVLRBDFT\n4 4\n1\n8 c.bmp " + longAlpha + "\n", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeDefinition("bad.kvb", c.text);
        // A new brush for each case, so that no channel of the case before is counted.
        Brush brush;
        EXPECT_EQ(brush.load(directory(), QStringLiteral("bad.kvb")), -1);
        EXPECT_EQ(brush.getNumOfUsedChannels(), c.channelsLeft);
    }
    Brush absent;
    EXPECT_EQ(absent.load(directory(), QStringLiteral("absent.kvb")), -1);
}

TEST_F(BrushFiles, LoadingAgainForgetsTheEarlierChannels)
{
    writeBitmap("c.bmp", makeTestImage(4, 4, 1));
    writeDefinition("one.kvb", "KVLRBDFT\n4 4\n1\n8 c.bmp noalpha\n");
    writeDefinition("bad.kvb", "KVLRBDFX");
    Brush brush;
    ASSERT_EQ(brush.load(directory(), QStringLiteral("one.kvb")), 1);
    // This fails at the magic already, yet the channel of the first load must be gone by then:
    // channels are cleared and the name is set before the content is judged.
    EXPECT_EQ(brush.load(directory(), QStringLiteral("bad.kvb")), -1);
    EXPECT_EQ(brush.getNumOfUsedChannels(), 0);
    EXPECT_EQ(brush.getName(), QStringLiteral("bad"));
}

TEST_F(BrushFiles, BitmapNamesThatLeaveTheDirectoryDropTheirChannel)
{
    // Real images wait at every place a bad name points to.
    ASSERT_TRUE(QDir(directory()).mkpath("brushes/sub"));
    const QString brushes = path("brushes");
    // Without these images a name could fail merely because nothing is there, and the check of the
    // name would go untested.
    ASSERT_TRUE(makeTestImage(4, 4, 1).save(path("outside.bmp")));
    ASSERT_TRUE(makeTestImage(4, 4, 1).save(brushes + "/sub/inside.bmp"));
    ASSERT_TRUE(makeTestImage(4, 4, 1).save(brushes + "/good.bmp"));
    // An absolute name is known only at run time, as the temporary directory differs from run to
    // run.
    const QByteArray absolute = path("outside.bmp").toLocal8Bit();
    const QByteArray names[] = {"../outside.bmp", "sub/inside.bmp", absolute, "..",
                                "sub\\inside.bmp"};
    for (const QByteArray& name : names)
    {
        SCOPED_TRACE(name.constData());
        // The bad name stands both for the channel and for its alpha, which gives two messages.
        // The second line is good and must be read in full although the first was dropped.
        ASSERT_TRUE(writeAll(brushes + "/b.kvb", "KVLRBDFT\n4 4\n2\n8 " + name + " alpha " + name +
                                                     "\n16 good.bmp alpha good.bmp\n"));
        Brush brush;
        // Made anew for each name, so it starts at zero, and before the load that sends the
        // messages.
        QSignalSpy said(StatusBar::getInstance(), &StatusBar::messageShown);
        // A refused bitmap name is not a fault of the definition, so the load succeeds.
        ASSERT_EQ(brush.load(brushes, QStringLiteral("b.kvb")), 1);
        EXPECT_FALSE(brush.hasChannel(S::DIFFUSE_COLOR));
        EXPECT_FALSE(brush.hasAlphaChannel(S::DIFFUSE_COLOR));
        EXPECT_TRUE(brush.hasChannel(S::SPECULAR_COLOR)) << "the reader stays in step";
        EXPECT_TRUE(brush.hasAlphaChannel(S::SPECULAR_COLOR));
        // The user is told which channels went and why.
        const QString why =
            QStringLiteral("its bitmap name \"%1\" leads out of the brush's folder").arg(name);
        ASSERT_EQ(said.count(), 2);
        EXPECT_EQ(said.at(0).at(0).toString(),
                  QStringLiteral("Brush \"b\" has no Diff.Color channel: ") + why);
        EXPECT_EQ(said.at(1).at(0).toString(),
                  QStringLiteral("Brush \"b\" has no Diff.Color alpha channel: ") + why);
    }
}

TEST_F(BrushFiles, SavingRefusesNamesThatLeaveTheDirectoryAndAMissingDirectory)
{
    const QImage image = makeTestImage(4, 4, 0);
    ASSERT_TRUE(QDir(directory()).mkpath("brushes"));
    for (const char* name : {"../escape", "sub/brush", "back\\slash", "", ".."})
    {
        SCOPED_TRACE(name);
        Brush brush(QString::fromLatin1(name), QSize(4, 4));
        brush.setChannel(S::DIFFUSE_COLOR, 1.0f, &image);
        QString reason;
        EXPECT_EQ(brush.save(path("brushes"), &reason), -1);
        // The reason quotes the name as given, even when it is empty.
        EXPECT_EQ(reason, QStringLiteral("\"%1\" cannot be a file name").arg(name));
    }
    EXPECT_TRUE(QDir(path("brushes")).isEmpty());
    // "../escape" would have landed here, one level above the directory given to save(). Only
    // files are counted because the folder "brushes" is there.
    EXPECT_EQ(QDir(directory()).entryList(QDir::Files).size(), 0);

    // Dots inside a name are harmless, and its bitmaps are found again.
    Brush dotted(QStringLiteral("Wait..."), QSize(4, 4));
    dotted.setChannel(S::DIFFUSE_COLOR, 1.0f, &image);
    ASSERT_EQ(dotted.save(path("brushes")), 1);
    Brush loaded;
    // Four dots: three belong to the name and one to the ending.
    ASSERT_EQ(loaded.load(path("brushes"), QStringLiteral("Wait....kvb")), 1);
    EXPECT_TRUE(loaded.hasChannel(S::DIFFUSE_COLOR));

    Brush nowhere(QStringLiteral("nowhere"), QSize(4, 4));
    nowhere.setChannel(S::DIFFUSE_COLOR, 1.0f, &image);
    QString reason;
    // An empty path is refused instead of being taken for the current directory.
    EXPECT_EQ(nowhere.save(QString(), &reason), -1);
    EXPECT_EQ(reason, QStringLiteral("no brush directory is set"));
}

TEST_F(BrushFiles, ALoadedBrushIsSavedWhereItCameFrom)
{
    ASSERT_TRUE(QDir(directory()).mkpath("soft"));
    Brush brush(QStringLiteral("Dot"), QSize(4, 4));
    const QImage image = makeTestImage(4, 4, 0);
    brush.setChannel(S::AMBIENT_COEFFICIENT, 1.0f, &image);
    ASSERT_EQ(brush.save(path("soft")), 1);
    Brush loaded;
    ASSERT_EQ(loaded.load(path("soft"), QStringLiteral("Dot.kvb")), 1);
    // The directory passed in gives way to the one the brush was loaded from, and the result is
    // still a success.
    ASSERT_EQ(loaded.save(directory()), 1);
    EXPECT_FALSE(QFile::exists(path("Dot.kvb")));
    EXPECT_TRUE(QFile::exists(path("soft/Dot.kvb")));
}

TEST_F(BrushFiles, ASaveThatFailsHalfWayLeavesTheOldFilesByteIdentical)
{
    const std::unique_ptr<Brush> old = makeSoftDot();
    ASSERT_EQ(old->save(directory()), 1);
    // Names and contents are both recorded, in the same order, to be compared after the failure.
    const QStringList names = QDir(directory()).entryList(QDir::Files, QDir::Name);
    QList<QByteArray> before;
    for (const QString& name : names)
    {
        before.append(readAll(path(name)));
    }

    // The new version has small bitmaps first and a large one last; a file-size limit lets
    // the first files be written and stops the large one.
    std::unique_ptr<Brush> changed = makeSoftDot();
    const QImage small = makeTestImage(16, 16, 9);
    // 160000 pixels exceed the limit of 65536 bytes even at one byte each, while the 16 x 16
    // bitmap stays far below it.
    const QImage large = makeTestImage(400, 400, 9);
    changed->setChannel(S::DIFFUSE_COLOR, 1.0f, &small);
    // The specular colour comes after the diffuse colour and the position in slot order, so the
    // new small bitmap is written before the save fails. The old brush had no such channel, which
    // makes this a new file that must not remain.
    changed->setChannel(S::SPECULAR_COLOR, 1.0f, &large);
    ASSERT_GT(readAll(path("Soft_DotDiff.Color.bmp")).size(), 0);

    int result = 0;
    QString reason;
    {
        // Confined to this block, so that the limit is lifted before the files are read and
        // failures are reported.
        const FileSizeLimit full(64 * 1024);
        result = changed->save(directory(), &reason);
    }

    EXPECT_EQ(result, -1);
    // The path is compared in the platform's notation. What follows the colon is the system's own
    // text and is left open.
    EXPECT_TRUE(reason.startsWith(QStringLiteral("cannot write ") +
                                  QDir::toNativeSeparators(path("Soft_DotSpec.Color.bmp")) +
                                  QStringLiteral(": ")))
        << reason.toStdString();
    EXPECT_EQ(QDir(directory()).entryList(QDir::Files, QDir::Name), names)
        << "no new or temporary file is left behind";
    // The list of names alone would not show a file that was overwritten under its old name.
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(readAll(path(names.at(i))), before.at(i)) << names.at(i).toStdString();
    }
}

TEST_F(BrushFiles, ASaveIntoAReadOnlyDirectorySaysWhyAndKeepsTheOldFiles)
{
    ASSERT_EQ(makeSoftDot()->save(directory()), 1);
    const QByteArray definition = readAll(path("Soft Dot.kvb"));
    std::unique_ptr<Brush> changed = makeSoftDot();
    // Makes the second line of the new definition differ from the old one, so an overwritten file
    // could not go unnoticed.
    changed->setSize(QSize(9, 9));
    int result = 0;
    QString reason;
    {
        const ReadOnlyDirectory readOnly(directory());
        // If the directory could still be written to, the save would succeed and the test would
        // say nothing, so it stops here.
        ASSERT_TRUE(readOnly.isActive());
        result = changed->save(directory(), &reason);
    }
    EXPECT_EQ(result, -1);
    // Which file fails first is left open; the message must just name one in this directory.
    EXPECT_TRUE(
        reason.startsWith(QStringLiteral("cannot write ") + QDir::toNativeSeparators(directory())))
        << reason.toStdString();
    EXPECT_FALSE(reason.section(QStringLiteral(": "), -1).isEmpty())
        << "the system's reason follows the file";
    EXPECT_EQ(readAll(path("Soft Dot.kvb")), definition);
}

TEST_F(BrushFiles, ANewSizeIsWrittenAndLoadingRebuildsTheChannelsAtIt)
{
    const std::unique_ptr<Brush> brush = makeSoftDot();
    brush->setSize(QSize(8, 4));
    // Setting the size does not recompute anything; the new size takes effect for the channels
    // when the brush is loaded again.
    EXPECT_EQ(brush->getChannel(S::DIFFUSE_COLOR)->getSize(), QSize(16, 16))
        << "channels keep the size they were made at";
    ASSERT_EQ(brush->save(directory()), 1);
    EXPECT_TRUE(readAll(path("Soft Dot.kvb")).startsWith("KVLRBDFT\n8 4\n"));
    Brush loaded;
    ASSERT_EQ(loaded.load(directory(), QStringLiteral("Soft Dot.kvb")), 1);
    EXPECT_EQ(loaded.getSize(), QSize(8, 4));
    for (int slot = 0; slot < Brush::slotCount; ++slot)
    {
        const int property = Brush::getSlotProperty(slot);
        // Goes over every slot with channel and alpha; those that the brush does not use give null
        // and are skipped.
        for (const BrushChannel* channel :
             {loaded.getChannel(property), loaded.getAlphaChannel(property)})
        {
            if (channel != nullptr)
            {
                EXPECT_EQ(channel->getSize(), QSize(8, 4));
                // 8 x 4 values, down from the 256 of the 16 x 16 original.
                EXPECT_EQ(channel->getComponent(0)->getNOfValues(), 32);
            }
        }
    }
}

TEST(BrushPreview, AnEmptyBrushIsABlackStripOfSevenTiles)
{
    const Brush brush(QStringLiteral("empty"), QSize(4, 4));
    const QImage preview = brush.createPreviewImage(10, 6, true);
    // Seven tiles of width 10. The strip has its full width even when no slot is in use.
    ASSERT_EQ(preview.size(), QSize(70, 6));
    for (int y = 0; y < 6; ++y)
    {
        for (int x = 0; x < 70; ++x)
        {
            ASSERT_EQ(preview.pixel(x, y), 0xFF000000u) << x << ", " << y;
        }
    }
}

TEST(BrushPreview, TilesFollowTheSlotsAndAlphaDarkensThem)
{
    Brush brush(QStringLiteral("p"), QSize(4, 4));
    const QImage white = makeGreyImage(3, 3, 255);
    const QImage red(QSize(5, 5), QImage::Format_RGB32);
    QImage colour = red;
    colour.fill(qRgb(200, 100, 50));
    const QImage halfAlpha = makeGreyImage(2, 2, 128);
    brush.setChannel(S::DIFFUSE_COLOR, 1.0f, &colour);
    brush.setAlphaChannel(S::DIFFUSE_COLOR, &halfAlpha);
    brush.setChannel(S::SPECULAR_COLOR, 1.0f, &white);

    const QImage plain = brush.createPreviewImage(8, 8, false);
    const QImage darkened = brush.createPreviewImage(8, 8, true);
    ASSERT_EQ(plain.size(), QSize(56, 8));
    // The factor is about 1 / 255, so a is close to 0.502. The products 100.4, 50.2 and 25.1 are
    // cut to whole numbers, which gives (100, 50, 25).
    const float a = 128 * 0.003921569f;
    const QRgb expectedDark = qRgb(int(200 * a), int(100 * a), int(50 * a));
    // Two opposite corners and an inner point of the first 8 x 8 tile; the corners show that a
    // tile is filled to its edge and does not run into the next.
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 7), QPoint(3, 4)})
    {
        EXPECT_EQ(plain.pixel(p), qRgb(200, 100, 50));
        EXPECT_EQ(darkened.pixel(p), expectedDark);
        // Slot 1 (the position) is empty, slot 2 holds the specular colour without alpha.
        EXPECT_EQ(darkened.pixel(p + QPoint(8, 0)), 0xFF000000u);
        // Two tiles to the right. Although alpha is switched on, a slot without an alpha channel
        // keeps its full colour.
        EXPECT_EQ(darkened.pixel(p + QPoint(16, 0)), qRgb(255, 255, 255));
    }
}
