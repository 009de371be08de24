// The one registered renderer of boards.
#include "board/BoardRenderService.h"

namespace {
BoardRenderService* registered = nullptr;
}

BoardRenderService::~BoardRenderService() = default;

void BoardRenderService::setInstance(BoardRenderService* service)
{
    registered = service;
}

BoardRenderService* BoardRenderService::instance()
{
    return registered;
}
