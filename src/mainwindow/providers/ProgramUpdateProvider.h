// What the main window asks of the download manager for program updates:
// the news popup's check, the start-up offer, the listed and downloaded
// installers, and the download and opening of one. The download manager
// lives above the window; start-up installs the provider.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

class ProgramUpdateProvider {
public:
    // Hears one installer download: its progress, then once its end with the
    // stored file's bare name (empty when nothing was stored).
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void progress(int received, int expected) = 0;
        virtual void complete(const QString& file) = 0;
    };

    virtual ~ProgramUpdateProvider() = default;

    static ProgramUpdateProvider* instance();
    // Not owned; nullptr removes it.
    static void setInstance(ProgramUpdateProvider* provider);

    // The news popup in its check mode over `window`.
    virtual void showNewsCheck(QWidget* window) = 0;
    // The start-up offer: firmware, the installer offer, release notes.
    virtual void autoUpdate() = 0;
    // The installer versions the last check listed, in the service's order.
    virtual QStringList listedInstallers() = 0;
    // The stored installer downloads (bare names).
    virtual QStringList downloadedInstallers() = 0;
    // Starts the download of a listed installer version; `listener` hears
    // it unless it is withdrawn first.
    virtual void downloadInstaller(const QString& version, Listener* listener) = 0;
    virtual void withdraw(Listener* listener) = 0;
    // Opens a stored installer (checked against what was listed first).
    virtual bool openInstaller(const QString& file) = 0;
};
