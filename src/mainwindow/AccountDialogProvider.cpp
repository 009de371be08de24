// The account dialogs the higher library installs; Manage is offered while
// they are.
#include "mainwindow/AccountDialogProvider.h"

#include "mainwindow/CommandRegistry.h"
#include "mainwindow/MainForm.h"

namespace {

AccountDialogProvider* installedAccountDialogs = nullptr;

} // namespace

AccountDialogProvider* AccountDialogProvider::instance()
{
    return installedAccountDialogs;
}

void AccountDialogProvider::setInstance(AccountDialogProvider* provider)
{
    installedAccountDialogs = provider;
    if (mainForm)
        mainForm->commands().refresh(CommandRegistry::Providers);
}
