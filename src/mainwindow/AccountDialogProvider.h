// What the Help menu needs of the account services, which live in a higher
// layer: the account management dialog. "Manage ..." stays disabled until a
// provider is installed.
#pragma once

class AccountDialogProvider {
public:
    virtual ~AccountDialogProvider() = default;

    // The installed provider, or null.
    static AccountDialogProvider* instance();
    // Installs `provider` (not owned; nullptr removes it).
    static void setInstance(AccountDialogProvider* provider);

    // Runs the account management dialog modally, without a parent.
    virtual void runManageDialog() = 0;
};
