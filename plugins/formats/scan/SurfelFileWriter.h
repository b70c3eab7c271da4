#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class SurfelCollection;
class SurfelInterface;

// Writes a header and one record per surfel of a collection, in blocks and with progress,
// through a temporary file that replaces the file only when all of it was written.
namespace SurfelFileWriter
{

// encode appends the record of one surfel to the block. False with the system's reason in
// error when the file cannot be written whole; the previous file then stays.
bool write(const QString& fileName, const QByteArray& header, SurfelCollection* surfels,
           const std::function<void(const SurfelInterface* surfel, QByteArray& block)>& encode,
           QString* error);

} // namespace SurfelFileWriter
