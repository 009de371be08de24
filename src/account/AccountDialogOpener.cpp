/*
 * Keeps a plain process-wide pointer that setInstance() overwrites and instance() hands back,
 * initially null.
 */
#include "account/AccountDialogOpener.h"

namespace {

AccountDialogOpener* installedOpener = nullptr;

} // namespace

AccountDialogOpener* AccountDialogOpener::instance()
{
    return installedOpener;
}

void AccountDialogOpener::setInstance(AccountDialogOpener* opener)
{
    installedOpener = opener;
}
