// Sign-in through the identity provider in the user's browser: the OAuth 2.0
// authorisation-code flow for installed applications with PKCE (S256) and a
// redirect to a listener on the loopback interface. The id token it yields
// is turned into an account token by the account manager; the refresh token
// renews it later without the browser.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpServer;
class QTcpSocket;
class QTimer;

class GoogleSignIn : public QObject {
    Q_OBJECT
public:
    // Settings keys of the provider's registration. The client secret of an
    // installed application is kept with the credentials, not in the settings.
    static const char* const CLIENT_ID;       // "google/clientId"
    static const char* const AUTH_ENDPOINT;   // "google/authEndpoint"
    static const char* const TOKEN_ENDPOINT;  // "google/tokenEndpoint"
    static const char* const CLIENT_SECRET;   // credential name "google/clientSecret"

    static constexpr int ExchangeTimeoutMs = 15000;
    static constexpr int BrowserStepMs = 5 * 60 * 1000;
    static constexpr int MaxRequestLine = 8 * 1024;

    explicit GoogleSignIn(QObject* parent = nullptr);
    ~GoogleSignIn() override;

    // Begins the flow; its end comes through succeeded or failed.
    void start();
    // Ends a sign-in still under way with failed(reason).
    void abandon(const QString& reason);

    QString redirectUri() const;
    QString refreshToken() const { return m_refreshToken; }
    QString verifier() const { return m_verifier; }
    QString state() const { return m_state; }
    QUrl authorisationUrl() const { return m_authorisation; }
    bool listening() const;

    void replyToBrowser(QTcpSocket* socket, const QString& message);
    void exchangeCode(const QString& code);

    // A new id token from a stored refresh token, without the browser;
    // empty on failure, with `invalidGrant` set when the provider refused
    // the refresh token for good.
    static QString refreshIdToken(const QString& refreshToken, bool* invalidGrant);

    // What the token endpoint answered: the id token (empty when there is
    // none), the refresh token, and when there is no id token the text to
    // show and whether the provider refused the refresh token for good. A
    // body past the reply cap, or that is no JSON object, gives no token.
    struct TokenReply {
        QString idToken;
        QString refreshToken;
        QString failure;
        bool invalidGrant = false;
    };
    static TokenReply parseTokenReply(const QByteArray& body);

    // The query of the browser's request line ("GET /?code=...&state=...
    // HTTP/1.1"), percent-decoded.
    struct Redirect {
        QString code;
        QString state;
        QString error;
    };
    static Redirect parseRedirect(const QByteArray& requestLine);

    static QString randomUrlToken(int bytes);
    static QString challengeOf(const QString& verifier);
    // The provider's registration: client id and the endpoints from the
    // settings, the client secret from the credentials.
    static QString clientId();
    static QString clientSecret();
    static QUrl authEndpoint();
    static QUrl tokenEndpoint();
    static bool configured();

    static const QString SucceededPage;
    static const QString FailedPage;

signals:
    void succeeded(QString idToken);
    void failed(QString error);

public slots:
    void onConnection();

private:
    void onLoopbackRequest(QTcpSocket* socket);
    void onTokenReply();
    void closeListener();
    void finish(bool ok, const QString& text);

    QString m_verifier;
    QString m_state;
    QString m_refreshToken;
    QUrl m_authorisation;
    QTcpServer* m_listener = nullptr;
    quint16 m_port = 0;
    bool m_handled = false;
    bool m_done = false;
    QHash<QTcpSocket*, QByteArray> m_requests;
    QTimer* m_browserTimer = nullptr;
    QTimer* m_exchangeTimer = nullptr;
    QNetworkAccessManager* m_access = nullptr;
    QNetworkReply* m_reply = nullptr;
};
