// The account dialog for the layers below it: File > "Manage ..." of the main
// window and the account's "Login" (signing in again) both open it through
// the small interfaces those layers declare.
#pragma once

#include "account/AccountDialogOpener.h"
#include "mainwindow/AccountDialogProvider.h"

class QWidget;

class AccountDialogsAdapter : public AccountDialogProvider, public AccountDialogOpener {
public:
    // Installs the one adapter as both (once).
    static void install();
    // Once the main window exists: the dialog opens over it and the status
    // button offers "Login".
    static void attachWindow(QWidget* window);

    void runManageDialog() override;
    bool openSignIn(QWidget* parent) override;
};
