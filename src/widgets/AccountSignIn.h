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
    // Whether the identity provider's sign-in is set up at all; the button
    // is hidden when it is not.
    virtual bool googleSignInAvailable() const { return true; }
    // One sign-in with what is kept from earlier runs, once the window is up;
    // true when it signed in.
    virtual bool signInWithStored() { return signedIn(); }

    static AccountSignIn* instance();
    static void setInstance(AccountSignIn* account);
};
