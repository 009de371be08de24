// Chooses between the list and the tree bit chooser by the board's machine.
#include "bits/dialogs/BitSelect.h"

#include "bits/dialogs/BitSelectDialog.h"
#include "bits/dialogs/BitTreeDialog.h"
#include "bits/BoardBitInfo.h"
#include "core/TargetNames.h"

namespace {

BitSelect::Factory installedFactory = nullptr;

} // namespace

void BitSelect::setFactory(Factory factory)
{
    installedFactory = factory;
}

BitSelect* BitSelect::create(Board* board, int face, QWidget* parent, const QString& title)
{
    if (installedFactory)
        return installedFactory(board, face, parent, title);
    // An exact comparison: the older line's boards are the only ones whose
    // machine cannot take project and user bits.
    if (board && BoardBitInfo::targetName(board) == QLatin1String(klmTargetName))
        return new BitSelectDialog(board, face, parent, title);
    return new BitTreeDialog(board, face, parent, title);
}
