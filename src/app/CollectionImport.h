// The install-mode import of a pattern collection file into the user's
// library folder, used until the main window's own import takes its place.
#pragma once

#include <QString>

namespace CollectionImport {

// An older collection (".mpn") is converted into "<name>.mpn5" in the library
// folder; a current one (".mpn5") is copied there. An existing collection of
// that name is never replaced. False, with a log line, when nothing was
// imported.
bool importInto(const QString& path, const QString& libraryFolder);
bool import(const QString& path);

} // namespace CollectionImport
