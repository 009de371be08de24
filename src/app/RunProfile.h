// What "make run" sets up around the program: the local stand-in of the
// maker's web services on a free loopback port, and a private profile (HOME
// and XDG folders under the build folder) whose settings point every service
// address at the stand-in and which holds the demo account's sign-in. The
// user's own settings, keyring and library are never touched.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class RunProfile {
public:
    static constexpr const char* DemoEmail = "demo@hobbelstane.test";
    // The stand-in's demo account and identity-provider client; they belong
    // to the stand-in only.
    static constexpr const char* DemoPassword = "carve-demo-2026";
    static constexpr const char* DemoClientId =
        "000000000000-hobbelstanedemo00000000000000000.apps.googleusercontent.com";
    static constexpr const char* DemoClientSecret = "GOCSPX-HobbelstaneDemoClientSecret0";

    explicit RunProfile(const QString& folder);
    ~RunProfile();

    QString folder() const { return m_folder; }

    // The profile's environment over `base`: HOME, XDG_CONFIG_HOME,
    // XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR under
    // the profile (made, mode 0700), and no session bus, so that tokens go to
    // the profile's private file rather than the user's keyring.
    QProcessEnvironment environment(const QProcessEnvironment& base) const;
    // Makes this process use the profile (before any settings are read).
    void enter() const;

    // Starts the stand-in with the demo account on a free loopback port and
    // waits for its address; false with the reason in error().
    bool startService(const QString& program);
    QUrl serviceBase() const { return m_base; }
    // A stand-in started elsewhere (tests start their own).
    void setServiceBase(const QUrl& base) { m_base = base; }
    qint64 servicePid() const;
    // Stops the stand-in by its process id (terminate, then kill).
    void stopService();

    // The service addresses of the profile's settings, all at `base`.
    static QList<QPair<QString, QString>> serviceSettings(const QUrl& base);
    // Writes them (and the demo e-mail) into this process's settings store,
    // and the identity provider's client secret into the credentials.
    bool writeSettings() const;
    // Signs the demo account in at the stand-in; the token is kept in the
    // profile's credentials, never the password. False with error().
    bool signInDemo();

    QString error() const { return m_error; }

private:
    QString m_folder;
    std::unique_ptr<QProcess> m_service;
    QUrl m_base;
    QString m_error;
};
