/*
 * Keeps the installed host's pointer, cleared on destruction unless another host replaced it.
 */
#include "views/ViewHost.h"

namespace {
ViewHost* s_host = nullptr;
}

ViewHost::~ViewHost()
{
    if (s_host == this)
        s_host = nullptr;
}

void ViewHost::setInstance(ViewHost* host)
{
    s_host = host;
}

ViewHost* ViewHost::instance()
{
    return s_host;
}
