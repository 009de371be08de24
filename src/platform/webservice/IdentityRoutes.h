// The identity provider of the stand-in: the OAuth 2.0 authorisation-code flow
// for installed applications with PKCE (S256) and a loopback redirect, the
// token endpoint for codes and refresh tokens, and the id tokens that the
// account service accepts as "google_token".
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QHash>
#include <QString>

class ServiceState;

class IdentityRoutes {
public:
    static const QString AuthorisePath; // "/o/oauth2/v2/auth"
    static const QString DecidePath;    // "/o/oauth2/decide"
    static const QString TokenPath;     // "/token"
    static const QString DemoClientId;
    static const QString DemoClientSecret;
    static const QString DemoName;
    static const QString DemoEmail;

    explicit IdentityRoutes(ServiceState& state) : m_state(state) {}

    void install(ServiceRoutes& routes);

    // The e-mail of the identity an id token stands for; empty for an unknown
    // or expired one.
    QString emailForIdToken(const QString& idToken) const;
    QString nameForEmail(const QString& email) const;
    bool revoke(const QString& refreshToken);

    // "http://127.0.0.1:PORT" or "http://[::1]:PORT", with any path.
    static bool isLoopbackRedirect(const QString& address);
    static QString challengeOf(const QString& verifier);

private:
    struct Pending {
        QString redirect;
        QString state;
        QString challenge;
        qint64 created = 0;
    };
    struct Code {
        QString redirect;
        QString challenge;
        QString email;
        qint64 expires = 0;
    };

    ServiceReply authorise(const ServiceCall& call);
    ServiceReply decide(const ServiceCall& call);
    ServiceReply token(const ServiceCall& call);
    ServiceReply exchangeCode(const QUrlQuery& form);
    ServiceReply refresh(const QUrlQuery& form);
    QJsonObject issueIdToken(const QString& email);

    ServiceState& m_state;
    QHash<QString, Pending> m_pending; // by transaction id
    QHash<QString, Code> m_codes;      // by code digest
};
