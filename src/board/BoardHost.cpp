// The one registered main window.
#include "board/BoardHost.h"

namespace {
BoardHost* registered = nullptr;
}

BoardHost::~BoardHost() = default;

void BoardHost::setInstance(BoardHost* host)
{
    registered = host;
}

BoardHost* BoardHost::instance()
{
    return registered;
}
