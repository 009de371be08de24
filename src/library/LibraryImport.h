// Bringing pattern files into the library from outside.
#pragma once

#include <QString>

class Pattern;

namespace LibraryImport {

// A pattern read from a file the user chose, owned by the caller; null when
// the file is no pattern or its pattern has no picture to show.
Pattern* loadPatternFile(const QString& path);

// The file name an imported pattern gets in a folder library: the next free
// two-digit order number, "_" and the item's safe name, ".ptn".
QString importFileName(const QString& folder, const QString& itemName);

} // namespace LibraryImport
