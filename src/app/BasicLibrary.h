// The basic pattern library on first start: when the data folder lacks it,
// it is downloaded once from the maker's download site, unpacked all or
// nothing, and marked installed so that later starts skip the check.
#pragma once

#include <QString>

class QWidget;

class BasicLibrary {
public:
    // The download site's address (a setting; the maker's https site by default).
    static const char* const BaseUrlKey; // "downloads/baseUrl"
    static const char* const ArchivePath; // "/downloads/basic-library-6.zip"

    // The data folder where start-up found the shipped data files, else the
    // application folder's "data".
    static QString dataFolder();

    // The marker ".basic_library_installed" exists, or "01_Basic" holds at
    // least one entry (then the marker is written).
    static bool isInstalled();

    // Downloads and unpacks the library when it is not installed, with a
    // progress dialog (parent `parent`) and an information box on failure
    // (none when the user cancelled). True when installed on return.
    static bool ensureInstalled(QWidget* parent);
};
