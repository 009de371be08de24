// Starting a downloaded application installer: what the download manager
// asks of the desktop. The desktop's own is installed by default; tests
// install a fake.
#pragma once

#include <QString>

class InstallerLauncher {
public:
    enum Outcome {
        Failed,  // nothing could be started: the program keeps running
        Started, // the installer runs: the program closes for it
        Handed,  // this desktop cannot run it; the download page was opened
                 // instead and the program keeps running
    };

    virtual ~InstallerLauncher() = default;
    // `installer` has passed its size and digest checks.
    virtual Outcome launch(const QString& installer) = 0;

    // The installed launcher (the desktop's when none was set).
    static InstallerLauncher* instance();
    static void setInstance(InstallerLauncher* launcher);

    // The setting of the page the Linux desktop opens instead.
    static const char* const DownloadPageKey; // "update/downloadPage"
};
