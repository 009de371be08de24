// The one registered renderer of boards.
#include "board/BoardRenderService.h"

namespace {
// Null until setInstance is called; until then instance answers null and cancelRendersForEdit does
// nothing.
BoardRenderService* registeredService = nullptr;
}

// Does not clear the registration. A service must be unregistered with setInstance(nullptr) before
// it is destroyed, or instance would answer a dangling pointer.
BoardRenderService::~BoardRenderService() = default;

void BoardRenderService::setInstance(BoardRenderService* service)
{
    // A service registered before is replaced without being cancelled or destroyed.
    registeredService = service;
}

BoardRenderService* BoardRenderService::instance()
{
    return registeredService;
}

// Static, so code that edits a board can call it without testing for a service first.
void BoardRenderService::cancelRendersForEdit()
{
    if (registeredService)
        registeredService->cancelForEdit();
}

void BoardRenderService::renderReal(Board*) {}

void BoardRenderService::renderFace(Board*, int, bool, OfflineTask**) {}

void BoardRenderService::renderEnd(Board*, OfflineTask*) {}

void BoardRenderService::applyBit(Board*, int, int, int, int, int, Bit*, int, OfflineTask*, int) {}

int BoardRenderService::featherAboveBoard(Board*, int, int, int, int, int, int)
{
    return 0;
}

float* BoardRenderService::buildLaserSurfaceField(Board*, int, const float*, int, int, int, int)
{
    return nullptr;
}

void BoardRenderService::buildPocketFloors(Board*) {}

void BoardRenderService::feather(Board*, Carving*, int, int, bool) {}

void BoardRenderService::doDraft(Board*, Carving*, int) {}

void BoardRenderService::showData(Board*, const char*, int, int, int, int, int) {}

void BoardRenderService::mergeAlone(Board*, Carving*, int, float*, unsigned short*) {}

OfflineTask* BoardRenderService::renderActiveBand(Board*, int, int, int, int)
{
    return nullptr;
}
