// The breadth-first walk over a folder tree of pattern files that the tool
// modes share: folders in name order, each category the folder names from
// the top without their order prefixes, joined by "/".
#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>

namespace PatternFolderWalk {

// The name without a leading order prefix ("01_Basic" -> "Basic"), removed once.
QString stripOrderPrefix(const QString& name);

// Calls `visit` for every file whose name ends in ".ptn" (any letter case)
// under `root`, with the category of the folder that holds it: null for the
// root's own files. Entries are taken in case-sensitive name order, hidden
// ones left out. A folder reached twice (through a link) is walked once.
void walk(const QString& root, const std::function<void(const QFileInfo& file, const QString& category)>& visit);

} // namespace PatternFolderWalk
