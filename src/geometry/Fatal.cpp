#include "geometry/Fatal.h"

#include <QtGlobal>

#include <cstdlib>

void tykFatal(const char* message)
{
    qFatal("%s", message);
    std::abort(); // qFatal does not return; this keeps the attribute honest
}
