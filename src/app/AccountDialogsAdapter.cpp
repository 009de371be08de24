/*
 * Answers two account dialog interfaces from one shared object; each request builds its own
 * ManageDialog on the stack, so no dialog state carries over.
 */
#include "app/AccountDialogsAdapter.h"

#include "account/AccountManager.h"
#include "account/dialogs/ManageDialog.h"

void AccountDialogsAdapter::install()
{
    // Static because both setInstance calls keep its address beyond this function's return.
    static AccountDialogsAdapter adapter;
    AccountDialogProvider::setInstance(&adapter);
    AccountDialogOpener::setInstance(&adapter);
}

void AccountDialogsAdapter::attachWindow(QWidget* window)
{
    AccountManager* account = AccountManager::getInstance();
    account->setDialogParent(window);
    account->addStatusEntry();
}

void AccountDialogsAdapter::runManageDialog()
{
    ManageDialog dialog(nullptr);
    dialog.exec();
}

bool AccountDialogsAdapter::openSignIn(QWidget* parent)
{
    ManageDialog dialog(parent);
    dialog.setStartPage(ManageDialog::LoginPage);
    return dialog.firstLogin();
}
