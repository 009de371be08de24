#include "app/AppWindow.h"

namespace {

AppWindow* s_window = nullptr;
AppWindow::Factory s_factory;
AppWindow::Importer s_importer;

} // namespace

AppWindow* AppWindow::instance()
{
    return s_window;
}

void AppWindow::setInstance(AppWindow* window)
{
    s_window = window;
}

void AppWindow::setFactory(Factory factory)
{
    s_factory = std::move(factory);
}

AppWindow* AppWindow::create(bool noFiles)
{
    AppWindow* window = s_factory ? s_factory(noFiles) : nullptr;
    if (window)
        s_window = window;
    return window;
}

void AppWindow::setImporter(Importer importer)
{
    s_importer = std::move(importer);
}

bool AppWindow::importCollection(const QString& path)
{
    if (!s_importer) {
        qWarning("install: no collection importer to take %s", qPrintable(path));
        return false;
    }
    return s_importer(path);
}
