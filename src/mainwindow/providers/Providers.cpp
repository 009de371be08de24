// The installed providers: none until start-up installs them.
#include "mainwindow/providers/GCodeImportProvider.h"
#include "mainwindow/providers/LaserProvider.h"

namespace {

GCodeImportProvider* s_gcodeImport = nullptr;
LaserProvider* s_laser = nullptr;

} // namespace

GCodeImportProvider* GCodeImportProvider::instance()
{
    return s_gcodeImport;
}

void GCodeImportProvider::setInstance(GCodeImportProvider* provider)
{
    s_gcodeImport = provider;
}

LaserProvider* LaserProvider::instance()
{
    return s_laser;
}

void LaserProvider::setInstance(LaserProvider* provider)
{
    s_laser = provider;
}
