// What the account needs of the account dialog, which lives in a higher
// layer: running it on its sign-in page when the user asks to sign in again
// (the status button's "Login"). The dialog's library implements it and the
// application installs it at start-up.
#pragma once

class QWidget;

class AccountDialogOpener {
public:
    virtual ~AccountDialogOpener() = default;

    // The installed opener, or null.
    static AccountDialogOpener* instance();
    // Installs `opener` (not owned; nullptr removes it).
    static void setInstance(AccountDialogOpener* opener);

    // Runs the account dialog modally over `parent` on its sign-in page;
    // true when the account is signed in afterwards.
    virtual bool openSignIn(QWidget* parent) = 0;
};
