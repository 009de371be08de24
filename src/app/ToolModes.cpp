#include "app/ToolModes.h"

#include "app/DataFolder.h"

#include <QApplication>

#include <cstdio>

namespace ToolModes {

namespace {

int notAvailable(AppArguments::ToolMode mode)
{
    std::fprintf(stderr, "hobbelstane: the tool mode %s is not available in this build\n",
                 AppArguments::toolFlag(mode));
    return NotAvailable;
}

} // namespace

int runFirst(AppArguments::ToolMode mode, int argc, char** argv)
{
    QApplication app(argc, argv);
    DataFolder::enterDataFolder(QCoreApplication::applicationDirPath());
    return notAvailable(mode);
}

int run(AppArguments::ToolMode mode, const QStringList&)
{
    DataFolder::enterDataFolder(QCoreApplication::applicationDirPath());
    return notAvailable(mode);
}

} // namespace ToolModes
