// The library's one-time upgrades: collection files of an older installation
// converted, the default collection's patterns moved into a folder library,
// and the numeric order prefixes of library names removed.
#pragma once

#include <QString>

namespace LibraryUpgrade {

// The older installation's collection files below the home folder.
QString oldDefaultCollection(const QString& home);
QString oldFavouritesCollection(const QString& home);
// "My Patterns.mpn5" in the library folder, its backup and the hidden folder
// a migration exports into.
QString defaultCollection(const QString& library);
QString backupPath(const QString& library);
QString migrationFolder(const QString& library);

// Converts the older default collection (else the older favourites) into the
// default collection when that does not exist yet; false when nothing was
// converted.
bool convertOldCollections(const QString& home, const QString& library);

// The first subfolder of the library whose name without its order prefix is
// "My Patterns" in any case; empty when there is none.
QString myPatternsFolder(const QString& library);

// Moves every file and folder of `from` into `to`, merging folders: a name
// already taken gets " (2)", " (3)", ... before its suffix, except hidden
// files (such as index caches), where the one already there wins. The source
// folder goes when it is empty. True when everything moved.
bool mergeMoveTree(const QString& from, const QString& to);

// Moves the pattern files lying directly in the folder into its subfolder
// "My Patterns", numbering names already taken there; the folder's index
// cache goes with them.
void moveLoosePatterns(const QString& folder);

// Makes the default collection with one category "My Patterns" when the user
// has neither a "My Patterns" folder nor the file; true when it was made.
bool createDefaultCollection(const QString& library);
// True when the collection file opens and holds at least one pattern.
bool collectionHasPatterns(const QString& file);

bool hasOrderPrefixes(const QString& folder);
// Renames the prefixed pattern files and folders below `folder` to their
// names without prefix, contents first. A shorter name already in use, or a
// failed rename, keeps the old name and counts as skipped. A folder in which
// a file was renamed loses its index cache, whose entries go by file name.
void stripOrderPrefixes(const QString& folder, int& renamed, int& skipped);

} // namespace LibraryUpgrade
