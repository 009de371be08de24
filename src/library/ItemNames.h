// How library item and category names become file and folder names.
#pragma once

#include <QString>

// A name typed by the user made fit for a library folder: blanks trimmed,
// characters no file system takes replaced by "_"; never empty, never "." or
// "..", never hidden (a leading dot gets a "_" before it).
QString safeItemName(const QString& name);
