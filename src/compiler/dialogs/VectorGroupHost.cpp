/*
 * Keeps the registered host in one file-level pointer that it does not own. A host being destroyed
 * clears the pointer only if it is still the registered one.
 */
#include "compiler/dialogs/VectorGroupHost.h"

#include "bits/dialogs/BitSelect.h"

namespace {
VectorGroupHost* s_instance = nullptr;
} // namespace

VectorGroupHost::~VectorGroupHost()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void VectorGroupHost::setInstance(VectorGroupHost* host)
{
    s_instance = host;
}

VectorGroupHost* VectorGroupHost::instance()
{
    return s_instance;
}

BitSelect* VectorGroupHost::createBitSelect(Board* board, int face, QWidget* parent, const QString& title)
{
    return BitSelect::create(board, face, parent, title);
}
