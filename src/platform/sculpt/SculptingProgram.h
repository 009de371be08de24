// Where the separate pattern-sculpting program is installed. The program is
// an executable file named by a setting, or one of the known application
// bundles under the applications folder; it is started in its own folder.
#pragma once

#include <QString>

struct SculptingProgram {
    // The folder the program runs in; empty when none was found.
    QString folder;
    // The program relative to `folder`, as "./name".
    QString program;

    bool found() const { return !folder.isEmpty(); }
    // The program's full path, for starting it without any shell.
    QString executable() const;
    // True for the editions that read real-number heights: the program's
    // name holds "fennimold2" or "fennimold3" (letter case counts).
    bool readsRealHeights() const;

    // Looks for the program. `configured` names its executable file (not a
    // command line); a name that is not an executable file is passed over.
    // Otherwise the bundles "Hobbelstane Fennimold 3.app" and then
    // "fennimold2.app" under `applicationsFolder` are looked for.
    static SculptingProgram find(const QString& configured, const QString& applicationsFolder);
};
