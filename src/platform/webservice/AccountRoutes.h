// The account service of the stand-in: "/api.php/auth" hands out account
// tokens and computer ids for a login, a known token or an identity
// provider's id token; "/api.php/account" creates customers;
// "/api.php/account/purchases" lists what an account bought. Replies carry
// their outcome in {"status": {"id": ...}} with HTTP status 200.
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QJsonArray>

#include <functional>

class IdentityRoutes;
class ServiceState;

class AccountRoutes {
public:
    static const QString AuthPath;    // "/api.php/auth"
    static const QString AccountPath; // "/api.php/account"
    static const QString PurchasesPath; // "/api.php/account/purchases"
    static const QString DemoPassword;

    AccountRoutes(ServiceState& state, IdentityRoutes& identity) : m_state(state), m_identity(identity) {}

    void install(ServiceRoutes& routes);
    // The store's items, of which the demo account owns every one.
    void setCatalogue(std::function<QJsonArray()> catalogue) { m_catalogue = std::move(catalogue); }

    // Status id 200, 400 (fields missing) or 403 (the e-mail is in use). An
    // empty password makes an account that only signs in through the
    // identity provider.
    int addAccount(const QString& name, const QString& email, const QString& password);
    // The demo account of the README, unless it is there already.
    bool seedDemoAccount();

private:
    ServiceReply auth(const ServiceCall& call);
    ServiceReply createAccount(const ServiceCall& call);
    ServiceReply purchases(const ServiceCall& call);
    // A new account token for the e-mail (empty: a computer without an
    // account) on the computer `cid`, or a fresh computer id when that one
    // is not known.
    ServiceReply issue(const QString& email, const QString& cid);
    QJsonObject tokenRecord(const QString& token) const;
    // A granted token's reply with the account's "name" and "email" (none
    // for a computer without an account).
    QJsonObject withAccount(QJsonObject reply, const QString& email) const;

    ServiceState& m_state;
    IdentityRoutes& m_identity;
    std::function<QJsonArray()> m_catalogue;
};
