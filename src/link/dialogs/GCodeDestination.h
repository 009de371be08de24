// Where the G-code route's save dialog opens: a folder the user keeps files
// in, never the library's own root or its compile folder.
#pragma once

#include <QString>

namespace GCodeDestination {

// The proposed path for the save dialog: the folder the user last saved
// G-code in (while it exists), else the board file's folder, else the
// library's "My Projects" folder (made when missing), else the home folder;
// with `name` as the file name. The library's "gcode" folder, which every
// compile empties, is never proposed.
QString proposedPath(const QString& boardFile, const QString& name);
// Remembers the folder of a chosen G-code file for the next proposal.
void remember(const QString& chosenFile);

} // namespace GCodeDestination
