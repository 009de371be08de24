#include "text/TextResources.h"

#include <QtGlobal>

// Outside any namespace: the macro declares the resource's registration function.
void textInitResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(text);
        Q_INIT_RESOURCE(texticons);
        return true;
    }();
    (void)done;
}
