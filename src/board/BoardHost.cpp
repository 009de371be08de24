// The one registered main window, and what a main window that does not
// answer a call does: nothing.
#include "board/BoardHost.h"

namespace {
BoardHost* registeredHost = nullptr;
}

BoardHost::~BoardHost() = default;

void BoardHost::setInstance(BoardHost* host)
{
    registeredHost = host;
}

BoardHost* BoardHost::instance()
{
    return registeredHost;
}

void BoardHost::trackTask(const OfflineTask*) {}

void BoardHost::blockInput(bool) {}

void BoardHost::setFullResPreview(bool) {}

void BoardHost::sendCarvingInfo(CarvingInfo*, bool) {}

void BoardHost::setCarvingInfo(Board*, CarvingInfo*) {}

void BoardHost::showLaserSettings(const CarvingInfo*) {}

void BoardHost::showPatternTab() {}

ColWidget* BoardHost::colWidget()
{
    return nullptr;
}

bool BoardHost::verifyFont(const QFont*, const QString&)
{
    return true;
}
