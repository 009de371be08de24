/*
 * Holds one process-wide pointer, unowned and null until a display is installed.
 */
#include "link/TransferProgress.h"

namespace {

TransferProgress* installed = nullptr;

} // namespace

TransferProgress* TransferProgress::instance()
{
    return installed;
}

void TransferProgress::setInstance(TransferProgress* progress)
{
    installed = progress;
}
