#pragma once

#include <QString>

// Checks of the headers of the formats the library reads, made before it sees the file: the
// counts a header announces must fit into the file, so that a corrupt header never makes it
// allocate for them.
namespace ScanFileCheck
{

bool checkPcd(const uchar* data, qint64 size, QString* error);
bool checkStl(const uchar* data, qint64 size, QString* error);

} // namespace ScanFileCheck
