// Keeps the shared objects loaded so far in memory until the process ends.
#include "core/LoadedModules.h"

#include <QByteArray>
#include <QList>

#include <dlfcn.h>
#include <link.h>

void keepLoadedModules()
{
    QList<QByteArray> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<QList<QByteArray>*>(out)->append(QByteArray(info->dlpi_name));
            return 0;
        },
        &paths);
    // A module already loaded is only marked; nothing new is loaded (NOLOAD),
    // and the reference taken here is never given back.
    for (const QByteArray& path : std::as_const(paths))
        dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
