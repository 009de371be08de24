// What the start-up window needs of the account manager to sign the user in.
// The account manager implements it and registers itself; without one nobody
// can sign in and the start-up window stays on its login page.
#pragma once

#include <QString>

class AccountSignIn {
public:
    virtual ~AccountSignIn() = default;

    // No usable saved login: the user has to sign in.
    virtual bool signInNeeded() const = 0;
    virtual bool signedIn() const = 0;
    // Stores the login and signs in with it: empty on success, else the error.
    virtual QString registerLogin(const QString& email, const QString& password) = 0;
    // Empty on success, else the error (for example an e-mail already taken).
    virtual QString createLogin(const QString& name, const QString& email, const QString& password) = 0;
    // Starts the identity provider's sign-in in the browser; completion shows
    // in signedIn().
    virtual void signInWithGoogle() = 0;

    static AccountSignIn* instance();
    static void setInstance(AccountSignIn* account);
};
