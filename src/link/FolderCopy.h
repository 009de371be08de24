// Copying, moving and deleting folder trees on local disks and mounted card
// volumes: firmware onto a card, downloads into their store folders.
#pragma once

#include <QString>

// Copies (or with `move`, moves) `source` to `destination`. A folder is
// copied with its subfolders into `destination`, which is created with its
// parents; hidden entries are left alone. A file is copied to `destination`,
// or under its own name into it when `destination` is an existing folder; an
// existing file there is replaced only by a complete copy. Symbolic links are
// copied as links, never followed. A folder is never copied into itself nor
// a file onto itself. True only when every entry was copied (and, with
// `move`, removed from the source); a source that does not exist gives false.
bool copyDir(const QString& source, const QString& destination, bool move);

// Deletes the folder `path` with everything in it that is not hidden; a
// folder still holding hidden entries stays. Links are removed, never
// followed. The empty path, the root and the home folder are refused; a
// missing folder is no error.
void clearDir(const QString& path);
