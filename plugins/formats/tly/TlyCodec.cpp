/*
 * Saves and restores a whole scene: magic, surfel descriptor, two camera matrices and an object
 * count, then one block per object with name, two matrices, surfel count and records. The
 * descriptor picks the record layout for the entire file, and getRecordSize, readRecord and
 * writeRecord must agree on it byte for byte. readFile collects objects and camera in a
 * TlyReadResult apart from the scene, and applyRead puts them there later. writeToFile follows the
 * same layout through writeObject and commits the save file at the end.
 */
#include "TlyCodec.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "BaseSurfel.h"
#include "ElSurfel.h"
#include "FileTools.h"
#include "SaveFileWriting.h"
#include "StatusBar.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

// Thirteen characters and the terminating zero, which is part of the file and of the comparison.
const char magic[14] = "Tessaly Scene";
const quint32 nullString = 0xffffffffu;
// Name length, two matrices and the surfel count.
const qint64 minimumObjectBlock = 4 + 64 + 64 + 4;
// Records are read and written in blocks of this many; progress follows each block.
const int blockRecords = 8192;
const int messageTimeout = 5000;

bool fail(const QString& message)
{
    StatusBar::getInstance()->showMessage(message, messageTimeout);
    return false;
}

// Bytes of one surfel record; 0 for a descriptor that stores no surfels.
int getRecordSize(int descriptor)
{
    if (descriptor == BaseSurfel::PROPERTY_DESCRIPTOR)
    {
        // Position and normal 24, radius 4, two colours 8, flags 4.
        return 40;
    }
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        // The 40 bytes above plus four shading floats and two texture coordinates.
        return 64;
    }
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        // Four vectors 48, one colour 4, flags 4; no radius and no specular colour.
        return 56;
    }
    return 0;
}

qint64 getRemaining(const QFileDevice& file)
{
    return file.size() - file.pos();
}

// Decodes and encodes one record field after the other.
class RecordReader
{
public:
    // No bounds are checked: data must hold a full record of getRecordSize bytes, and the position
    // moves on by four bytes per number.
    explicit RecordReader(const uchar* data) : data(data) {}
    float getFloat()
    {
        const float value = qFromBigEndian<float>(data);
        data += 4;
        return value;
    }
    qint32 getInt()
    {
        const qint32 value = qFromBigEndian<qint32>(data);
        data += 4;
        return value;
    }
    Vector3D getVector()
    {
        // Named first because C++ does not fix the order in which function arguments are
        // evaluated; three calls in the argument list could swap the axes.
        const float x = getFloat();
        const float y = getFloat();
        return Vector3D(x, y, getFloat());
    }

private:
    const uchar* data;
};

class RecordWriter
{
public:
    explicit RecordWriter(uchar* data) : data(data) {}
    void putFloat(float value)
    {
        qToBigEndian<float>(value, data);
        data += 4;
    }
    void putInt(qint32 value)
    {
        qToBigEndian<qint32>(value, data);
        data += 4;
    }
    void putVector(const Vector3D& v)
    {
        putFloat(v.x);
        putFloat(v.y);
        putFloat(v.z);
    }

private:
    uchar* data;
};

void readRecord(const uchar* data, int descriptor, SurfelInterface* surfel)
{
    RecordReader record(data);
    surfel->setPosition(record.getVector());
    surfel->setNormal(record.getVector());
    // This layout has tangent axes in place of the radius and leaves here; the other two share
    // their first 40 bytes.
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        surfel->setTangentAxisU(record.getVector());
        surfel->setTangentAxisV(record.getVector());
        surfel->setDiffuseColor(static_cast<QRgb>(record.getInt()));
        surfel->setFlags(record.getInt());
        return;
    }
    surfel->setRadius(record.getFloat());
    surfel->setDiffuseColor(static_cast<QRgb>(record.getInt()));
    surfel->setSpecularColor(static_cast<QRgb>(record.getInt()));
    surfel->setFlags(record.getInt());
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        surfel->setAmbientCoefficient(record.getFloat());
        surfel->setDiffuseCoefficient(record.getFloat());
        surfel->setSpecularCoefficient(record.getFloat());
        surfel->setShininess(record.getFloat());
        const float u = record.getFloat();
        surfel->setTextureCoordinate({u, record.getFloat()});
    }
}

// Must put the fields in the order in which readRecord gets them and fill exactly getRecordSize
// bytes, since the block is not cleared beforehand.
void writeRecord(const SurfelInterface* surfel, int descriptor, uchar* data)
{
    RecordWriter record(data);
    record.putVector(surfel->getPosition());
    record.putVector(surfel->getNormal());
    if (descriptor == ElSurfel::PROPERTY_DESCRIPTOR)
    {
        record.putVector(surfel->getTangentAxisU());
        record.putVector(surfel->getTangentAxisV());
        record.putInt(static_cast<qint32>(surfel->getDiffuseColor()));
        record.putInt(surfel->getFlags());
        return;
    }
    record.putFloat(surfel->getRadius());
    record.putInt(static_cast<qint32>(surfel->getDiffuseColor()));
    record.putInt(static_cast<qint32>(surfel->getSpecularColor()));
    record.putInt(surfel->getFlags());
    if (descriptor == Surfel1::PROPERTY_DESCRIPTOR)
    {
        record.putFloat(surfel->getAmbientCoefficient());
        record.putFloat(surfel->getDiffuseCoefficient());
        record.putFloat(surfel->getSpecularCoefficient());
        record.putFloat(surfel->getShininess());
        const MyGeomkit::textureCoordinate coordinate = surfel->getTextureCoordinate();
        record.putFloat(coordinate.u);
        record.putFloat(coordinate.v);
    }
}

// The name as the stream stores strings, checked against what the file still holds.
bool readString(QDataStream& stream, const QFileDevice& file, QString* text)
{
    // The layout is a byte count, then two big-endian bytes per UTF-16 unit, so a name of three
    // letters takes 4 + 6 bytes.
    quint32 bytes = 0;
    stream >> bytes;
    if (stream.status() != QDataStream::Ok)
    {
        return false;
    }
    if (bytes == nullString)
    {
        *text = QString();
        return true;
    }
    // Half a character or more bytes than are left cannot be a name. Testing before the buffer is
    // allocated keeps a corrupt length from claiming memory.
    if (bytes % 2 != 0 || bytes > getRemaining(file))
    {
        return false;
    }
    QByteArray data(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    if (stream.readRawData(data.data(), static_cast<int>(bytes)) != static_cast<int>(bytes))
    {
        return false;
    }
    QString result(static_cast<qsizetype>(bytes / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < result.size(); ++i)
    {
        result[i] = QChar(qFromBigEndian<quint16>(data.constData() + 2 * i));
    }
    *text = bytes == 0 ? QStringLiteral("") : result;
    return true;
}

void readMatrix(QDataStream& stream, float* matrix)
{
    for (int i = 0; i < 16; ++i)
    {
        stream >> matrix[i];
    }
}

void writeMatrix(QDataStream& stream, const float* matrix)
{
    for (int i = 0; i < 16; ++i)
    {
        stream << matrix[i];
    }
}

// Scales the share of the object's records by (k + 1) / nofObjects: for the second of four
// objects, record 8191 of 16384 gives 0.5 * 49.997, which rounds to 25. nofRecords must not be
// zero.
void setObjectProgress(int k, int nofObjects, unsigned int record, unsigned int nofRecords)
{
    StatusBar* statusBar = StatusBar::getInstance();
    const int progress = static_cast<int>(std::floor(
        (k + 1.0) / nofObjects * record * 100.0 / static_cast<double>(nofRecords) + 0.5));
    // Each object's share starts near zero again, below what the previous one reached, so the bar
    // is only moved up.
    if (progress > statusBar->getProgress())
    {
        statusBar->setProgress(progress);
    }
}

// Rounds down, so the first of three objects ends at 33 and the last at 100. Objects without
// records, which report nothing in between, advance the bar here too.
void closeObjectProgress(int k, int nofObjects)
{
    StatusBar::getInstance()->setProgress(
        static_cast<int>(std::floor((k + 1.0) / nofObjects * 100.0)), true);
}

void prepareStream(QDataStream& stream)
{
    // Big-endian single-precision numbers and the string layout of this stream version.
    stream.setVersion(QDataStream::Qt_6_0);
    // The default is double precision, which would store each float in eight bytes and break the
    // 64-byte matrices the size checks count on.
    stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
}

} // namespace

bool TlyCodec::isReadable(const char* header)
{
    return header != nullptr && std::memcmp(header, magic, sizeof(magic)) == 0;
}

// Leaves the stream just behind the block, where the next one starts. k and nofObjects serve the
// progress display alone. The object stays in a unique_ptr until it is complete, so an early
// return frees it.
Object* TlyCodec::readObject(QDataStream& stream, const QFileDevice& file, int descriptor, int k,
                             int nofObjects, const FileReadControl& control)
{
    QString name;
    if (!readString(stream, file, &name))
    {
        return nullptr;
    }
    float scaleAndPosition[16];
    float rotation[16];
    readMatrix(stream, scaleAndPosition);
    readMatrix(stream, rotation);
    qint32 count = 0;
    stream >> count;
    const int recordSize = getRecordSize(descriptor);
    // Dividing the remaining bytes instead of multiplying the count rules out an overflow: with
    // 64-byte records and 650 bytes left, 10 surfels pass and 11 do not. A record size of 0 skips
    // the division.
    if (stream.status() != QDataStream::Ok || count < 0 ||
        (recordSize > 0 && count > getRemaining(file) / recordSize))
    {
        return nullptr;
    }

    auto object = std::make_unique<Object>(QString());
    object->setName(name, false);
    // One matrix carries both: the scale on its diagonal and the position in elements 12 to 14,
    // where writeObject puts it.
    object->setScale(scaleAndPosition[0], scaleAndPosition[5], scaleAndPosition[10], false);
    object->setPosition(scaleAndPosition[12], scaleAndPosition[13], scaleAndPosition[14], false);
    object->setRotationMatrix(rotation, false);
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(descriptor);
    if (recordSize == 0)
    {
        return object.release();
    }

    const unsigned int n = static_cast<unsigned int>(count);
    // Left uninitialised: every byte used is read or written first.
    const std::unique_ptr<uchar[]> block(
        new uchar[qMin<unsigned int>(n, blockRecords) * recordSize]);
    for (unsigned int done = 0; done < n;)
    {
        const int records = static_cast<int>(qMin<unsigned int>(blockRecords, n - done));
        const int bytes = records * recordSize;
        // Cancellation and a short read look alike to the caller, which asks control again to tell
        // them apart.
        if (control.isCancelled() ||
            stream.readRawData(reinterpret_cast<char*>(block.get()), bytes) != bytes)
        {
            return nullptr;
        }
        for (const uchar* record = block.get(); record < block.get() + bytes; record += recordSize)
        {
            readRecord(record, descriptor, collection->addSurfel(false));
        }
        done += static_cast<unsigned int>(records);
        setObjectProgress(k, nofObjects, done - 1, n);
    }
    return object.release();
}

namespace
{

// A whole scene file, before the scene sees it.
class TlyReadResult : public FileReadResult
{
public:
    qint32 descriptor = 0;
    MyGeomkit::cameraPosition camera;
};

} // namespace

std::nullptr_t TlyCodec::refuse(const QString& fileName, const QString& reason)
{
    readReport = tr("Cannot read %1: %2").arg(FileTools::getFileName(fileName), reason);
    StatusBar::getInstance()->showMessage(readReport, messageTimeout);
    return nullptr;
}

// Null with an empty readReport means cancelled, null with a text means refused. Objects read so
// far are freed with the result.
std::unique_ptr<FileReadResult> TlyCodec::readFile(const QString& fileName,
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
    prepareStream(stream);
    char fileMagic[sizeof(magic)];
    if (stream.readRawData(fileMagic, sizeof(magic)) != sizeof(magic) ||
        std::memcmp(fileMagic, magic, sizeof(magic)) != 0)
    {
        return refuse(fileName, tr("it is not a Tessaly scene"));
    }
    auto result = std::make_unique<TlyReadResult>();
    qint32 nofObjects = 0;
    stream >> result->descriptor;
    readMatrix(stream, result->camera.scaleTranslationMatrix);
    readMatrix(stream, result->camera.rotationMatrix);
    stream >> nofObjects;
    const QString corrupt = tr("it is truncated or corrupt");
    // Every object takes at least 136 bytes, so 1000 bytes left allow 7. Zero objects are valid
    // and give a result with just descriptor and camera.
    if (stream.status() != QDataStream::Ok || nofObjects < 0 ||
        nofObjects > getRemaining(file) / minimumObjectBlock)
    {
        return refuse(fileName, corrupt);
    }

    for (int k = 0; k < nofObjects; ++k)
    {
        std::unique_ptr<Object> object(
            readObject(stream, file, result->descriptor, k, nofObjects, control));
        // Asked before the null test, because a cancelled readObject also returns null and would
        // be reported as a corrupt file.
        if (control.isCancelled())
        {
            return nullptr;
        }
        if (object == nullptr)
        {
            return refuse(fileName, corrupt);
        }
        result->objects.push_back(std::move(object));
        closeObjectProgress(k, nofObjects);
    }
    if (stream.status() != QDataStream::Ok || file.error() != QFileDevice::NoError)
    {
        return refuse(fileName, corrupt);
    }
    return result;
}

// Consumes the result; one that another codec made fails the cast and leaves the scene untouched.
bool TlyCodec::applyRead(std::unique_ptr<FileReadResult> read, bool add)
{
    auto* result = dynamic_cast<TlyReadResult*>(read.get());
    if (result == nullptr)
    {
        return false;
    }
    result->putIntoScene(add, result->descriptor, result->camera);
    return true;
}

bool TlyCodec::writeObject(QDataStream& stream, Object* object, int descriptor, int k,
                           int nofObjects)
{
    stream << object->getName();
    float matrix[16];
    // The position goes over elements 12 to 14 of the scale matrix and so must follow it. The
    // array is reused for the rotation once it has been written.
    object->getScaleMatrix(matrix);
    object->getPosition(&matrix[12], &matrix[13], &matrix[14]);
    writeMatrix(stream, matrix);
    object->getRotationMatrix(matrix);
    writeMatrix(stream, matrix);
    SurfelCollection* collection = object->getSurfelCollection();
    const unsigned int n = collection->getNofSurfels();
    stream << static_cast<qint32>(n);

    const int recordSize = getRecordSize(descriptor);
    if (recordSize == 0)
    {
        // The count is written but no records, which is what readObject expects for a record size
        // of 0.
        return stream.status() == QDataStream::Ok;
    }
    // Left uninitialised: every byte used is read or written first.
    const std::unique_ptr<uchar[]> block(
        new uchar[qMin<unsigned int>(n, blockRecords) * recordSize]);
    // getNextSurfel takes no argument, so the collection itself remembers the place; nothing else
    // may iterate it during the loop.
    SurfelInterface* surfel = collection->getFirstSurfel();
    for (unsigned int done = 0; surfel != nullptr && stream.status() == QDataStream::Ok;)
    {
        uchar* record = block.get();
        int records = 0;
        for (; records < blockRecords && surfel != nullptr; ++records, record += recordSize)
        {
            writeRecord(surfel, descriptor, record);
            surfel = collection->getNextSurfel();
        }
        // Past the stream, which would forget why a block was taken only in part.
        if (!SaveFileWriting::writeAll(*stream.device(), reinterpret_cast<const char*>(block.get()),
                                       records * recordSize))
        {
            // The stream's status knows nothing of this direct write, so the failure travels back
            // as the return value.
            return false;
        }
        done += static_cast<unsigned int>(records);
        setObjectProgress(k, nofObjects, done - 1, n);
    }
    return stream.status() == QDataStream::Ok;
}

bool TlyCodec::writeToFile(QString fileName, bool activeObjectOnly)
{
    StatusBar::getInstance()->resetProgress();
    Scene* scene = Scene::getInstance();
    // An empty scene has no active object and is written as an empty scene.
    const QList<Object*> objects = scene->getObjects(activeObjectOnly);

    QSaveFile file(fileName);
    if (!SaveFileWriting::open(file))
    {
        return fail(tr("Cannot write %1: %2").arg(fileName, file.errorString()));
    }
    // QDataStream has no write buffer of its own, so records written straight to the device fall
    // in behind what the stream wrote.
    QDataStream stream(&file);
    prepareStream(stream);
    const int descriptor = scene->getSurfelPropertyDescriptor();
    const MyGeomkit::cameraPosition camera = scene->getCameraPosition();
    stream.writeRawData(magic, sizeof(magic));
    stream << static_cast<qint32>(descriptor);
    writeMatrix(stream, camera.scaleTranslationMatrix);
    writeMatrix(stream, camera.rotationMatrix);
    const int nofObjects = static_cast<int>(objects.size());
    stream << static_cast<qint32>(nofObjects);
    bool written = true;
    for (int k = 0; k < nofObjects && written; ++k)
    {
        written = writeObject(stream, objects[k], descriptor, k, nofObjects);
        closeObjectProgress(k, nofObjects);
    }
    // Without the commit the previous file stays as it was.
    QString reason;
    // Two kinds of failure meet here: written covers the object blocks, the status covers what
    // went through the stream, such as the header.
    if (!SaveFileWriting::commit(file, written && stream.status() == QDataStream::Ok, &reason))
    {
        return fail(tr("Cannot write %1: %2").arg(fileName, reason));
    }
    return true;
}

void TlyCodec::customize(QWidget*)
{
}
