#include "library/dialogs/LibraryHost.h"

namespace {
LibraryHost* s_host = nullptr;
LibraryStore* s_store = nullptr;
} // namespace

LibraryHost* LibraryHost::instance()
{
    return s_host;
}

void LibraryHost::setInstance(LibraryHost* host)
{
    s_host = host;
}

LibraryStore* LibraryStore::instance()
{
    return s_store;
}

void LibraryStore::setInstance(LibraryStore* store)
{
    s_store = store;
}
