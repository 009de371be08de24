/*
 * Keeps one process-wide host pointer, null at first, so callers must check it.
 */
#include "mesh/MeshDocumentHost.h"

namespace {

MeshDocumentHost* registered = nullptr;

} // namespace

MeshDocumentHost* MeshDocumentHost::instance()
{
    return registered;
}

void MeshDocumentHost::setInstance(MeshDocumentHost* host)
{
    registered = host;
}
