/*
 * Keeps one program-wide pointer to the installed dialog factory; a factory being destroyed
 * withdraws only its own registration.
 */
#include "editor/PlacementDialog.h"

namespace {
PlacementDialogs* s_factory = nullptr;
}

PlacementDialog::~PlacementDialog() = default;

PlacementDialogs::~PlacementDialogs()
{
    if (s_factory == this)
        s_factory = nullptr;
}

void PlacementDialogs::setInstance(PlacementDialogs* factory)
{
    s_factory = factory;
}

PlacementDialogs* PlacementDialogs::instance()
{
    return s_factory;
}
