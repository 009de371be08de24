// A plain copy of one file, used for the log and for backups.
#pragma once

#include <QString>

// Empty on success, else "<path>: <reason>". The destination is replaced only
// by a complete copy: a failed copy leaves an existing destination as it was
// and no partial file behind.
QString fileCopy(const QString& from, const QString& to);
