/*
 * Holds one process-wide account pointer, null until set, without owning it.
 */
#include "core/AccountService.h"

namespace {
AccountService* s_account = nullptr;
}

AccountService* AccountService::instance()
{
    return s_account;
}

void AccountService::setInstance(AccountService* account)
{
    s_account = account;
}
