// The signed-in account of this process: the account token and the customer
// (computer) id that requests for the account carry, the sign-in with e-mail
// and password or through the identity provider, and the new-customer form's
// request. The e-mail is a plain setting; the account token and the refresh
// token are kept in the credential store (keyring or private file) under the
// account service's address; a password is never kept.
// Its requests go through the web client of the moment, never one it kept:
// the client is shut down at exit (and between tests) and made again.
#pragma once

#include "core/AccountService.h"
#include "web/NetworkManager.h"
#include "widgets/AccountSignIn.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class GoogleSignIn;
class QAction;

class AccountManager : public QObject, public AccountService, public AccountSignIn {
    Q_OBJECT
public:
    static constexpr int TokenTimeoutSeconds = 20;
    static constexpr int CreateTimeoutSeconds = 60;
    static constexpr qint64 RequestTokenLifetime = 3600; // seconds

    // The process's account, made (and registered as the account service
    // and sign-in) on first use.
    static AccountManager* getInstance();
    // At exit (and between tests): unregisters and deletes the account.
    static void destroyInstance();

    // AccountService
    bool isSignedIn() const override { return m_signedIn; }
    QString assistantToken() override;
    QString customerId() const override { return m_requestCid.isEmpty() ? m_cid : m_requestCid; }
    QString email() const override;

    // AccountSignIn
    bool signInNeeded() const override { return m_needsSignIn; }
    bool signedIn() const override { return m_signedIn; }
    QString registerLogin(const QString& email, const QString& password) override;
    QString createLogin(const QString& name, const QString& email, const QString& password) override;
    void signInWithGoogle() override;
    bool googleSignInAvailable() const override;
    bool signInWithStored() override;

    QString assistantCid() const { return m_requestCid; }
    void forgetAssistantToken() override { m_requestToken.clear(); }
    // The e-mail, and the password only while a typed login is on its way.
    QStringList getLogin() const;
    void saveLogin(const QStringList& login, bool temporary);
    bool needsSignIn() const { return m_needsSignIn; }
    QString computerId() const { return m_cid; }
    // The signed-in account's name as the service gave it with the token
    // (empty when it gives none).
    QString accountName() const { return m_name; }
    // Ends the sign-in: the account and refresh tokens are dropped, the
    // e-mail stays for the sign-in form.
    void signOut();
    QString statusText() const { return m_statusText; }
    GoogleSignIn* googleSignIn() const { return m_google; }

    bool _getToken(bool signingIn);
    int _processStatus(const VariantMap& reply, QString& statusText);
    QString _silentGoogleIdToken();
    void _setStatus(const QIcon& icon, const QString& text, const QIcon& stateIcon);
    void _getOSVersion(QString& os, QString& version);

    // "account/baseUrl" with the path.
    QUrl serviceUrl(const QString& path) const;

    // What the signed-in account bought in the store, each entry
    // "Title (id:checksum)". Empty lists when not signed in, refused (401)
    // or unanswered.
    struct Purchases {
        int status = 0; // the service's status id; 0 without an answer
        QStringList patterns;
        QStringList projects;
        QStringList collections;
    };
    static constexpr int PurchasesTimeoutSeconds = 20;
    Purchases fetchPurchases();
    static Purchases parsePurchases(const VariantMap& reply);
    // Seconds since the epoch; tests put in their own clock.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    static const QString Unauthorized;     // "Unauthorized. Retry login."
    static const QString Unreachable;      // the service could not be reached
    static const char* const BaseUrlKey;   // "account/baseUrl"
    static const char* const EmailKey;     // "/account/email"

    // The widget the account dialog opens over (the main window once it
    // exists); none: a window of its own.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // Puts "Login" into the status button's menu (once the button exists;
    // a second call keeps one entry).
    void addStatusEntry();
    QAction* loginAction() const { return m_loginAction; }

public slots:
    // Opens the account dialog on its sign-in page (through the installed
    // opener; nothing without one).
    void inetLogin();
    void onGoogleSignInSucceeded(QString idToken);
    void onGoogleSignInFailed(QString error);

private:
    enum Credentials { NoCredentials, StoredToken, IdToken, TypedLogin, RefreshedIdToken };

    AccountManager();
    ~AccountManager() override;

    bool requestToken(bool signingIn);
    void adoptComputerId(const QString& cid);
    void storeToken(const QString& token);
    QString readSecret(const QString& name) const;
    bool writeSecret(const QString& name, const QString& value);
    void migrateOlderLogin();

    QString m_cid;
    QStringList m_typedLogin;
    QString m_token;
    QString m_idToken;
    QString m_statusText;
    QString m_name;
    bool m_signedIn = false;
    bool m_needsSignIn = false;
    bool m_busy = false;
    QString m_requestToken;
    QString m_requestCid;
    qint64 m_fetchedAt = 0;
    QIcon m_okIcon;
    QIcon m_loginIcon;
    QPointer<GoogleSignIn> m_google;
    QPointer<QWidget> m_dialogParent;
    QAction* m_loginAction = nullptr;
    std::function<qint64()> m_clock;

    static AccountManager* s_instance;
};
