// The shipped data files lie beside the executable (or one folder up in a
// development layout); the working folder moves there so that the program
// finds them by relative path.
#pragma once

#include <QString>

namespace DataFolder {

// Both "data/surfaces.mpn" and "woods1/Pine_Natural.jpg" exist under it.
bool hasDataFiles(const QString& folder);

// Makes `executableFolder` the working folder when it holds the data files,
// else the folder above it when that one does. False (working folder then
// unspecified) when neither holds them.
bool enterDataFolder(const QString& executableFolder);

// The folder enterDataFolder found (absolute); empty before it found one.
QString foundFolder();

} // namespace DataFolder
