// The factories live for the process; registration happens before the main
// window exists, on the GUI thread.
#include "mainwindow/PanelRegistry.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace {

// The table is built on the first call, so a registration made during static initialisation still
// finds it ready.
QHash<QString, PanelRegistry::Factory>& factories()
{
    static QHash<QString, PanelRegistry::Factory> table;
    return table;
}

QList<QPair<QString, PanelRegistry::PageBuilder>>& pageBuilders()
{
    static QList<QPair<QString, PanelRegistry::PageBuilder>> list;
    return list;
}

} // namespace

// A second factory under the same key replaces the first, and an empty one removes the entry, so a
// stored factory can always be called.
void PanelRegistry::registerFactory(const QString& key, Factory factory)
{
    if (factory)
        factories().insert(key, std::move(factory));
    else
        factories().remove(key);
}

bool PanelRegistry::has(const QString& key)
{
    return factories().contains(key);
}

QObject* PanelRegistry::create(const QString& key, MainForm& window, QWidget* parent)
{
    const auto found = factories().constFind(key);
    return found == factories().constEnd() ? nullptr : (*found)(window, parent);
}

// Nothing is replaced here: registering the same builder twice for a title makes it run twice.
void PanelRegistry::registerPageBuilder(const QString& pageTitle, PageBuilder builder)
{
    if (builder)
        pageBuilders().append({pageTitle, std::move(builder)});
}

void PanelRegistry::buildPage(const QString& pageTitle, MainForm& window, RibbonPage* page)
{
    // A builder may register another; walk a copy.
    const auto builders = pageBuilders();
    // A builder added during this walk first runs at the next call for its page.
    for (const auto& entry : builders) {
        if (entry.first == pageTitle)
            entry.second(window, page);
    }
}

// Objects the factories have already made are left alone.
void PanelRegistry::clear()
{
    factories().clear();
    pageBuilders().clear();
}
