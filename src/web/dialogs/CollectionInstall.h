// Installing a downloaded pattern collection (a read-only SQLite 3 copy of a
// library collection) as a folder library of pattern files: one folder named
// after the collection in the library folder, one subfolder per category.
#pragma once

#include <QString>

// Installs the collection database `file`: returns the patterns installed
// (written now or already there), -1 when the file is no SQLite 3 database
// or does not open, -2 for an older (SQLite 2) collection. `folder` gets the
// collection folder, `failed` the patterns that could not be written. The
// file is opened read-only and read with fixed statements only; every name
// from it becomes one clean path component, and nothing is written outside
// the collection folder or into a folder the program keeps for itself.
int installCollection(const QString& file, const QString& fallbackTitle, QString* folder, int* failed);

// The connection name of the install's database; one install at a time.
inline constexpr const char* CollectionInstallConnection = "hbCollectionInstall";
