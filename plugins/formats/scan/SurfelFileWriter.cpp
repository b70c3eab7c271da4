/*
 * Encodes surfels into a reused block and writes it out when it is full or the collection ends.
 * The collection itself holds the place of the iteration, so encode must not start another one
 * over it. The first failed write ends the loop, and the commit then gets that result and decides
 * whether the file is replaced.
 */
#include "SurfelFileWriter.h"

#include <QSaveFile>

#include "SaveFileWriting.h"
#include "StatusBar.h"
#include "model/SurfelCollection.h"

namespace SurfelFileWriter
{

namespace
{

// Surfels between two writes to the file.
const int blockSurfels = 8192;

} // namespace

bool write(const QString& fileName, const QByteArray& header, SurfelCollection* surfels,
           const std::function<void(const SurfelInterface* surfel, QByteArray& block)>& encode,
           QString* error)
{
    StatusBar* statusBar = StatusBar::getInstance();
    statusBar->resetProgress();
    QSaveFile file(fileName);
    if (!SaveFileWriting::open(file))
    {
        *error = file.errorString();
        return false;
    }
    bool written = SaveFileWriting::writeAll(file, header.constData(), header.size());
    const unsigned int n = surfels->getNofSurfels();
    QByteArray block;
    unsigned int done = 0;
    for (SurfelInterface* surfel = surfels->getFirstSurfel(); surfel != nullptr && written;)
    {
        // Keeps the block's memory for the next one.
        block.truncate(0);
        int records = 0;
        for (; records < blockSurfels && surfel != nullptr; ++records)
        {
            encode(surfel, block);
            surfel = surfels->getNextSurfel();
        }
        written = SaveFileWriting::writeAll(file, block.constData(), block.size());
        done += static_cast<unsigned int>(records);
        // Computed as a double, since 100 * done could overflow an unsigned int; 8192 of 32768
        // surfels give 25.
        const int progress = static_cast<int>(100.0 * done / n);
        if (progress > statusBar->getProgress())
        {
            statusBar->setProgress(progress);
        }
    }
    statusBar->setProgress(100, true);
    return SaveFileWriting::commit(file, written, error);
}

} // namespace SurfelFileWriter
