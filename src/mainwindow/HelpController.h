// The Help menu and the program's updates: the help topics, the account
// dialog, the About box, the maker's web pages and documents in the desktop's
// browser; the update check after start and the installer opened once it is
// stored complete and checked (downloaded first with its progress on the
// status line). Also the slots for watching a web request by hand.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class MainFormShell;
class QNetworkReply;
class StatusController;

class HelpController : public QObject {
    Q_OBJECT
public:
    HelpController(MainFormShell& window, StatusController& status);

public slots:
    // ---- Program updates ----
    // After start: the news popup's check, then the start-up offer.
    void checkForUpdates();
    // "Install Update": opens the stored installer of the newest listed
    // version, or downloads it with progress on the status bar first.
    void launchUpdate();
    // The end of that download: the stored file's bare name, or empty.
    void finishUpdate(const QString& file);

    // ---- Help and web links ----
    void helpManageAction_activated();
    void helpHelpAction_activated();
    void helpAboutAction_activated();
    // The page of the sending action's object name in the desktop's browser.
    void helpOpenInBrowser();
    // A document (a path or an address) in the desktop's viewer.
    void openPdf(const QString& location);
    // For watching a web request by hand; nothing connects them.
    void foo(QNetworkReply* reply, QMap<QString, QVariant> values);
    void foo_status(bool online);
    void foo_progress(long long received, long long total);

private:
    MainFormShell& m_window;
    StatusController& m_status;
    // The program update download while it runs.
    QPointer<QObject> m_updateDownload;
};
