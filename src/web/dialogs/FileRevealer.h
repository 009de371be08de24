// Showing a download in the desktop's file manager. The desktop's own is
// installed by default; tests install a fake.
#pragma once

#include <QString>

class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // Shows the folder holding `path`; false when nothing could be opened.
    virtual bool reveal(const QString& path) = 0;

    static FileRevealer* instance();
    static void setInstance(FileRevealer* revealer);
};
