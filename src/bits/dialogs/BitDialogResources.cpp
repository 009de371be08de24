// Registers the bit dialogs' pictures once per process.
#include "bits/dialogs/BitDialogResources.h"

#include <QtCore/qglobal.h>

static void registerBitDialogPictures()
{
    Q_INIT_RESOURCE(bitsdialogs);
}

void BitDialogResources::load()
{
    static const bool loaded = (registerBitDialogPictures(), true);
    (void)loaded;
}
