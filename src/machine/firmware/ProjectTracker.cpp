#include "machine/firmware/ProjectTracker.h"

ProjectTracker::ProjectTracker() { _pInstance = this; }

ProjectTracker::~ProjectTracker()
{
    if (_pInstance == this)
        _pInstance = nullptr;
}
