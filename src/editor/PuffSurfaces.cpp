/*
 * Holds the one registered implementation as a plain pointer, cleared when that object is
 * destroyed.
 */
#include "editor/PuffSurfaces.h"

namespace {
PuffSurfaces* s_puffs = nullptr;
}

PuffSurfaces::~PuffSurfaces()
{
    if (s_puffs == this)
        s_puffs = nullptr;
}

void PuffSurfaces::setInstance(PuffSurfaces* puffs)
{
    s_puffs = puffs;
}

PuffSurfaces* PuffSurfaces::instance()
{
    return s_puffs;
}
