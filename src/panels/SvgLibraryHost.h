// What the SVG library panel needs of the main window: putting a drawing file
// on the board in front. The application installs the window's; tests
// install their own. Without one, placing reports that nothing was placed.
#pragma once

#include <QString>

class SvgLibraryHost {
public:
    virtual ~SvgLibraryHost() = default;
    // Not owned; null removes it.
    static void setInstance(SvgLibraryHost* host);
    static SvgLibraryHost* instance();

    // Imports the SVG file onto the active board view's face at the default
    // place (a new project first when no board is open); fillResolving picks
    // the catalogue's fill-resolving reader over the plain path reader of the
    // user's own files. True with any warnings in `messages`; false with the
    // reason there (may be empty).
    virtual bool placeSvg(const QString& path, bool fillResolving, QString& messages) = 0;
};
