// What the services below the account layer need of the signed-in account:
// whether someone is signed in, the account token, the customer id and the
// account's e-mail. The
// account manager implements it and registers itself; nothing here signs in.
#pragma once

#include <QString>

class AccountService {
public:
    virtual ~AccountService() = default;

    virtual bool isSignedIn() const = 0;
    // Empty when nobody is signed in or the token cannot be had.
    virtual QString assistantToken() = 0;
    virtual QString customerId() const = 0;
    // The stored login's e-mail; empty when none is kept.
    virtual QString email() const { return {}; }
    // Drops the cached account token after a service refused it, so that the
    // next assistantToken() signs in anew.
    virtual void forgetAssistantToken() {}

    // The process's account, or null when there is none.
    static AccountService* instance();
    static void setInstance(AccountService* account);
};
