#pragma once

#include <QJsonObject>
#include <QString>

#include "BatchSession.h"

struct BatchRequest;

// --info: what each file holds, as text or as one JSON document. Both are made from the same
// description, so they always tell the same.
namespace BatchInfo
{

// Exit status 0, or 1 when a file could not be read (the others are still described).
int run(BatchSession& session, const BatchRequest& request);

// The scene as a file left it: format, camera (when the format stores one), objects with their
// surfel counts, surfel classes, attributes and bounding boxes in scene units.
QJsonObject describeScene(const QString& fileName, const BatchSession::ReadFile& file);
QString toText(const QJsonObject& description);

// The name of the surfel class a property descriptor stands for.
QString getSurfelClassName(int descriptor);

} // namespace BatchInfo
