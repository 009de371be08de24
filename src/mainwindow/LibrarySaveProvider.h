// Saving a pattern read from a file into the user's library: the library's
// save dialog, shown again while the user chooses a new name for one in use.
#pragma once

#include "mainwindow/providers/FileProviders.h"

class LibrarySaveProvider : public PatternLibraryProvider {
public:
    bool saveToLibrary(Pattern* pattern, const QString& name) override;
    static LibrarySaveProvider* shared();
};
