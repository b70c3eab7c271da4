/*
 * Reads and writes one object as a 139-byte header followed by packed 39-byte surfel records.
 * readFile decodes and checks the file into an object that stands apart from the scene, and
 * applyRead later moves that object into the scene. writeToFile gathers the surfels of the active
 * object block by block and commits the save file at the end. Both directions use a
 * NormalQuantizer, so a normal comes back as the one its cell stands for. The field offsets appear
 * in both loops and must stay equal.
 */
#include "SurfelListCodec.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <memory>

#include "FileTools.h"
#include "NormalQuantizer.h"
#include "SaveFileWriting.h"
#include "StatusBar.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

const char magic[3] = {'S', 'L', 'F'};
// Writing uses this one level, which has 8 * 4^6 = 32768 cells, while reading accepts every valid
// level.
const int writtenLevel = 6;
// Magic, level, two matrices of 16 floats and the surfel count: 139 bytes.
const qint64 headerSize = 3 + 4 + 64 + 64 + 4;
// Position 12, normal index 4, two colours of 3, three coefficients of 4, shininess 1 and radius 4
// bytes, without padding. Fields may be unaligned, which the Qt endian helpers allow.
const int recordSize = 39;
// Records are read and written in blocks of this many; progress follows each block.
const int blockRecords = 8192;
const int messageTimeout = 5000;

bool fail(const QString& message)
{
    StatusBar::getInstance()->showMessage(message, messageTimeout);
    return false;
}

float readFloat(const uchar* data)
{
    return qFromLittleEndian<float>(data);
}

// The file stores blue, green, red, the low byte of a QRgb first. It has no alpha, so the colour
// is made opaque: bytes 10 20 30 in hexadecimal become 0xff302010.
QRgb readColor(const uchar* data)
{
    return 0xff000000u | static_cast<QRgb>(data[0]) | static_cast<QRgb>(data[1]) << 8 |
           static_cast<QRgb>(data[2]) << 16;
}

void writeColor(QRgb color, uchar* data)
{
    data[0] = static_cast<uchar>(color & 0xff);
    data[1] = static_cast<uchar>((color >> 8) & 0xff);
    data[2] = static_cast<uchar>((color >> 16) & 0xff);
}

// Truncated towards zero into the byte the format has room for.
qint8 toShininessByte(float shininess)
{
    // Negated so that NaN enters here too, fails the comparison below and becomes 0. A value such
    // as -500 becomes -128, while -128.5 passes on and truncates to -128.
    if (!(shininess > -129.0f))
    {
        return shininess < 0.0f ? -128 : 0;
    }
    if (shininess >= 128.0f)
    {
        return 127;
    }
    return static_cast<qint8>(std::trunc(shininess));
}

// Rounds the share of the last finished record to a whole per cent: 8192 of 20000 gives 40.955 and
// so 41. total must not be zero.
void updateProgress(unsigned int done, unsigned int total)
{
    StatusBar* statusBar = StatusBar::getInstance();
    const int progress =
        static_cast<int>(std::floor(100.0 * (done - 1) / static_cast<double>(total) + 0.5));
    if (progress > statusBar->getProgress())
    {
        statusBar->setProgress(progress);
    }
}

} // namespace

bool SurfelListCodec::isReadable(const char* header)
{
    return header != nullptr && std::memcmp(header, magic, sizeof(magic)) == 0;
}

namespace
{

// The one object of a surfel list, before the scene sees it.
class SurfelListReadResult : public FileReadResult
{
};

} // namespace

// Keeps the text for getReadReport. The std::nullptr_t result converts to the empty pointer
// readFile returns, so a refusal is a single return statement.
std::nullptr_t SurfelListCodec::refuse(const QString& fileName, const QString& reason)
{
    readReport = tr("Cannot read %1: %2").arg(FileTools::getFileName(fileName), reason);
    StatusBar::getInstance()->showMessage(readReport, messageTimeout);
    return nullptr;
}

// A null result has two meanings: after a refusal readReport holds the reason, after a
// cancellation it is empty. The half-filled object is freed with its unique_ptr in both cases.
std::unique_ptr<FileReadResult> SurfelListCodec::readFile(const QString& fileName,
                                                          const FileReadControl& control)
{
    StatusBar::getInstance()->resetProgress();
    readReport.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
    {
        return refuse(fileName, file.errorString());
    }
    QDataStream stream(&file);
    // A QDataStream starts out big-endian with double precision, under which each float would take
    // eight bytes.
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);

    char fileMagic[sizeof(magic)];
    if (stream.readRawData(fileMagic, sizeof(magic)) != sizeof(magic) ||
        std::memcmp(fileMagic, magic, sizeof(magic)) != 0)
    {
        return refuse(fileName, tr("it is not a surfel list file"));
    }
    qint32 level = 0;
    float a[16];
    float b[16];
    qint32 count = 0;
    stream >> level;
    for (float& element : a)
    {
        stream >> element;
    }
    for (float& element : b)
    {
        stream >> element;
    }
    stream >> count;
    const QString corrupt = tr("it is truncated or corrupt");
    // The first failure stays in the stream's status and later reads deliver zeros, so one test
    // covers the level, both matrices and the count.
    if (stream.status() != QDataStream::Ok)
    {
        return refuse(fileName, corrupt);
    }
    if (!NormalQuantizer::isValidLevel(level))
    {
        return refuse(fileName, tr("its normal quantization level %1 is not supported").arg(level));
    }
    // Bounds the count by the bytes present before anything is allocated: a file of 529 bytes has
    // (529 - 139) / 39 = 10 records at most. Bytes beyond the last record are tolerated.
    if (count < 0 || count > (file.size() - headerSize) / recordSize)
    {
        return refuse(fileName, corrupt);
    }
    // The ends of the first three rows, which hold the translation of a matrix stored row by row.
    // It is added to every position below.
    const Vector3D offset(a[3], a[7], a[11]);
    const unsigned int n = static_cast<unsigned int>(count);

    auto object = std::make_unique<Object>(FileTools::getFileNameWithoutSuffix(fileName));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    const NormalQuantizer quantizer(level);
    // Left uninitialised: every byte used is read or written first.
    const std::unique_ptr<uchar[]> block(
        new uchar[qMin<unsigned int>(n, blockRecords) * recordSize]);
    for (unsigned int done = 0; done < n;)
    {
        if (control.isCancelled())
        {
            return nullptr;
        }
        const int records = static_cast<int>(qMin<unsigned int>(blockRecords, n - done));
        const int bytes = records * recordSize;
        if (stream.readRawData(reinterpret_cast<char*>(block.get()), bytes) != bytes)
        {
            return refuse(fileName, corrupt);
        }
        for (const uchar* record = block.get(); record < block.get() + bytes; record += recordSize)
        {
            // getNormal does not check its index, so one from the file, which may also be
            // negative, is tested first.
            const qint32 normalIndex = qFromLittleEndian<qint32>(record + 12);
            if (!quantizer.isValidIndex(normalIndex))
            {
                return refuse(fileName, corrupt);
            }
            SurfelInterface* surfel = collection->addSurfel(false);
            surfel->setPosition(
                Vector3D(readFloat(record), readFloat(record + 4), readFloat(record + 8)) + offset);
            surfel->setNormal(quantizer.getNormal(normalIndex));
            surfel->setDiffuseColor(readColor(record + 16));
            surfel->setSpecularColor(readColor(record + 19));
            surfel->setRadius(readFloat(record + 35));
            surfel->setAmbientCoefficient(readFloat(record + 26));
            surfel->setDiffuseCoefficient(readFloat(record + 22));
            surfel->setSpecularCoefficient(readFloat(record + 30));
            // Through qint8 to keep the sign: byte 0xff is -1, not 255.
            surfel->setShininess(static_cast<float>(static_cast<qint8>(record[34])));
        }
        done += static_cast<unsigned int>(records);
        updateProgress(done, n);
    }
    if (stream.status() != QDataStream::Ok || file.error() != QFileDevice::NoError)
    {
        return refuse(fileName, corrupt);
    }
    StatusBar::getInstance()->setProgress(100, true);
    auto result = std::make_unique<SurfelListReadResult>();
    result->objects.push_back(std::move(object));
    return result;
}

// Takes over the result; on false it is destroyed together with its objects. The cast turns away a
// result that another codec made, since the class is known only here.
bool SurfelListCodec::applyRead(std::unique_ptr<FileReadResult> read, bool add)
{
    auto* result = dynamic_cast<SurfelListReadResult*>(read.get());
    if (result == nullptr || result->objects.size() != 1)
    {
        return false;
    }
    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(true);
    // Also when adding: the whole scene takes the class of the file's surfels.
    scene->setSurfelPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    if (!add)
    {
        scene->reset(true, false);
    }
    // release gives up ownership, so the destruction of the result leaves the object alone.
    scene->addObject(result->objects.front().release(), true, true);
    return true;
}

bool SurfelListCodec::writeToFile(QString fileName, bool)
{
    Object* object = Scene::getInstance()->getActiveObject();
    if (object == nullptr)
    {
        return fail(tr("There is no object to save"));
    }
    StatusBar::getInstance()->resetProgress();
    QSaveFile file(fileName);
    if (!SaveFileWriting::open(file))
    {
        return fail(tr("Cannot write %1: %2").arg(fileName, file.errorString()));
    }
    // The stream keeps no write buffer, so its header and the blocks written directly to the file
    // land in order.
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);

    stream.writeRawData(magic, sizeof(magic));
    stream << static_cast<qint32>(writtenLevel);
    for (int matrix = 0; matrix < 2; ++matrix)
    {
        for (int element = 0; element < 16; ++element)
        {
            // Indices 0, 5, 10 and 15 form the diagonal, so both matrices are the identity and
            // reading adds an offset of zero to the positions.
            stream << (element % 5 == 0 ? 1.0f : 0.0f);
        }
    }
    SurfelCollection* collection = object->getSurfelCollection();
    const unsigned int n = collection->getNofSurfels();
    stream << static_cast<qint32>(n);

    const NormalQuantizer quantizer(writtenLevel);
    // Left uninitialised: every byte used is read or written first.
    const std::unique_ptr<uchar[]> block(
        new uchar[qMin<unsigned int>(n, blockRecords) * recordSize]);
    SurfelInterface* surfel = collection->getFirstSurfel();
    bool written = true;
    for (unsigned int done = 0; done < n && written && stream.status() == QDataStream::Ok;)
    {
        uchar* record = block.get();
        int records = 0;
        for (; records < blockRecords && surfel != nullptr; ++records, record += recordSize)
        {
            const Vector3D position = surfel->getPosition();
            qToLittleEndian<float>(position.x, record);
            qToLittleEndian<float>(position.y, record + 4);
            qToLittleEndian<float>(position.z, record + 8);
            qToLittleEndian<qint32>(quantizer.getIndex(surfel->getNormal()), record + 12);
            writeColor(surfel->getDiffuseColor(), record + 16);
            writeColor(surfel->getSpecularColor(), record + 19);
            qToLittleEndian<float>(surfel->getDiffuseCoefficient(), record + 22);
            qToLittleEndian<float>(surfel->getAmbientCoefficient(), record + 26);
            qToLittleEndian<float>(surfel->getSpecularCoefficient(), record + 30);
            record[34] = static_cast<uchar>(toShininessByte(surfel->getShininess()));
            qToLittleEndian<float>(surfel->getRadius(), record + 35);
            surfel = collection->getNextSurfel();
        }
        if (records == 0)
        {
            // With no surfel left, done would stop growing and the loop would never end.
            break;
        }
        // Past the stream, which would forget why a block was taken only in part.
        written = SaveFileWriting::writeAll(file, reinterpret_cast<const char*>(block.get()),
                                            records * recordSize);
        done += static_cast<unsigned int>(records);
        updateProgress(done, n);
    }
    StatusBar::getInstance()->setProgress(100, true);
    // Without the commit the previous file stays as it was.
    QString reason;
    if (!SaveFileWriting::commit(file, written && stream.status() == QDataStream::Ok, &reason))
    {
        return fail(tr("Cannot write %1: %2").arg(fileName, reason));
    }
    return true;
}

void SurfelListCodec::customize(QWidget*)
{
}
