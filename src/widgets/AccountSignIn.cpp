// The process's account sign-in, as registered by the account manager.
#include "widgets/AccountSignIn.h"

namespace {

AccountSignIn* s_account = nullptr;

} // namespace

AccountSignIn* AccountSignIn::instance()
{
    return s_account;
}

void AccountSignIn::setInstance(AccountSignIn* account)
{
    s_account = account;
}
