// Registers the DXF dialogs' pictures once per process.
#include "dxf/dialogs/DxfDialogResources.h"

#include <QtCore/qglobal.h>

static void registerDxfDialogPictures()
{
    Q_INIT_RESOURCE(dxfdialogs);
}

void DxfDialogResources::load()
{
    static const bool loaded = (registerDxfDialogPictures(), true);
    (void)loaded;
}
