#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The header of a PLY file: its encoding and its elements with their properties, checked
// against the size of the file before anything is allocated for the elements.
class PlyHeader
{
public:
    enum Encoding
    {
        Ascii,
        BinaryLittleEndian,
        BinaryBigEndian
    };
    enum Type
    {
        Int8,
        UInt8,
        Int16,
        UInt16,
        Int32,
        UInt32,
        Float32,
        Float64,
        NoType
    };
    struct Property
    {
        QByteArray name;
        Type type = NoType;
        // Lists only: the type of the count in front of the values.
        Type countType = NoType;
        bool isList() const { return countType != NoType; }
    };
    struct Element
    {
        QByteArray name;
        qint64 count = 0;
        QVector<Property> properties;
        bool hasLists() const;
        // Binary records without lists: the bytes of one record.
        int recordSize() const;
    };

    static int sizeOf(Type type)
    {
        static const int sizes[] = {1, 1, 2, 2, 4, 4, 4, 8, 0};
        return sizes[type];
    }

    // Reads the header from the start of data (at least the whole header) and checks every count
    // against fileSize. False with a message when the header is malformed or announces more
    // than the file holds.
    bool parse(const QByteArray& data, qint64 fileSize);

    Encoding encoding = Ascii;
    QVector<Element> elements;
    // Where the first element's data begins.
    qint64 dataOffset = 0;
    QString error;

    // The element of that name, or null.
    const Element* find(const char* name) const;
};
