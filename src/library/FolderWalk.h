// Helpers of the walks over folder libraries. A link to a folder is never
// followed: a link to a parent folder would make a walk endless, and a link to
// another part of the tree would show that part twice.
#pragma once

#include <QFileInfo>
#include <QString>

namespace FolderWalk {

// A folder the walks may enter: a real folder, not a link to one.
bool isWalkableFolder(const QFileInfo& entry);
// The folder holds a "*.ptn" file, or (with a depth one lower) one of its
// folders does; depth 0 is false, so depth 4 searches three levels below.
bool folderHasPatterns(const QString& path, int depth);
// "^\d+_" removed from the front of a name.
QString stripOrderPrefix(const QString& name);
bool hasOrderPrefix(const QString& name);

} // namespace FolderWalk
