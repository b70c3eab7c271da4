#include "FileReadResult.h"

#include "model/Object.h"

FileReadResult::FileReadResult() = default;

FileReadResult::~FileReadResult() = default;

void FileReadResult::moveToThread(QThread* thread)
{
    for (const std::unique_ptr<Object>& object : objects)
    {
        object->moveToThread(thread);
    }
}
