#include "core/CoreResources.h"

#include <QtGlobal>

// Outside any namespace: the macro declares the resource's registration function.
void coreInitResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(core);
        return true;
    }();
    (void)done;
}
