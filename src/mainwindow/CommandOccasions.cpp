// The registry's side facing the window: the context the rules read for
// the active view as the window answers it, the occasions the window's steps
// stand for (the start state, a tool chosen, a mark given), the board's
// context menu with its property submenus and its filling from the enabled
// commands, and the window's own key combinations.
#include "mainwindow/CommandRegistry.h"

#include "board/Board.h"
#include "mainwindow/ActionIcons.h"
#include "views/BoardWin.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include <utility>

void CommandRegistry::setContextSource(ContextOf contextOf, ActiveView active)
{
    m_contextOf = std::move(contextOf);
    m_activeView = std::move(active);
}

CommandRegistry::Context CommandRegistry::context(BoardWin* view) const
{
    if (m_contextOf)
        return m_contextOf(view);
    Context bare;
    bare.view = view;
    bare.board = view ? view->board() : nullptr;
    return bare;
}

void CommandRegistry::refresh(unsigned occasions)
{
    refresh(occasions, context(m_activeView ? m_activeView() : nullptr));
}

void CommandRegistry::refreshStart()
{
    // The start state is no view's: its rules, and the defaults for the
    // commands without one.
    Context start;
    start.start = true;
    refresh(Start, start);
}

void CommandRegistry::markTool(int tool, int declined)
{
    Context chosen = context(m_activeView ? m_activeView() : nullptr);
    chosen.tool = tool;
    chosen.declined = declined;
    refresh(Chosen, chosen);
}

void CommandRegistry::markOption(const char* key, bool on, bool offer)
{
    Context given = context(m_activeView ? m_activeView() : nullptr);
    given.marking = key;
    given.mark = on;
    given.offer = offer;
    refresh(Marked, given);
}

bool CommandRegistry::addEnabledActions(QMenu* menu, bool skip)
{
    if (!menu)
        return false;
    const qsizetype before = menu->actions().size();
    if (skip)
        return false;

    // A separator is only put down once something follows it, so that none
    // starts or ends a menu and none follows another.
    struct Target {
        QMenu* menu = nullptr;
        bool separatorDue = false;
        void add(QAction* act)
        {
            if (separatorDue && !menu->actions().isEmpty())
                menu->addSeparator();
            separatorDue = false;
            menu->addAction(act);
        }
        void separator() { separatorDue = !menu->actions().isEmpty(); }
    };
    Target top{menu};
    Target sub;
    auto flush = [&] {
        if (sub.menu && !sub.menu->actions().isEmpty())
            top.add(sub.menu->menuAction());
    };
    for (const MenuEntry& entry : contextMenu()) {
        QMenu* wanted = nullptr;
        if (entry.submenu) {
            const QAction* adopted = action(menuKey(QString::fromUtf8(entry.submenu)));
            wanted = adopted ? adopted->menu<QMenu*>() : nullptr;
            if (!wanted) // Every title of the table is one of the window's property menus.
                continue;
        }
        if (wanted != sub.menu) {
            flush();
            sub = Target{wanted};
            if (wanted)
                wanted->clear();
        }
        Target& target = sub.menu ? sub : top;
        if (!entry.action) {
            target.separator();
            continue;
        }
        QAction* act = action(QString::fromUtf8(entry.action));
        if (act && act->isEnabled())
            target.add(act);
    }
    flush();
    // The submenus given entries are offered by their rule.
    refresh(Menu);
    return menu->actions().size() > before;
}

void CommandRegistry::makePropertyMenus(QWidget* window)
{
    m_boardMenu = new QMenu(window);
    static const std::pair<const char*, const char*> submenus[] = {
        {"Center", ":/Lock Center Both"},
        {"Align", ":/Align Center Vertically"},
        {"Mirror", ":/Mirror All"},
        {"Feather", ":/Feather"},
        {"Draft", ":/Draft Medium"},
        {"Dither", ":/Dither"},
        {"Merge", ":/Merge None"},
        {"Flip", ":/Flip Horizontally"},
        {"Bit Optimization", ":/Bit Optimization Best"},
        {"Cut Size", nullptr},
        {"Clip Carving", ":/Clip None"},
        {"Sweep", nullptr},
        {"Front", ":/Front"},
        {"Rear", ":/Rear"},
        {"Texture", ":/Board Texture On"},
    };
    for (const auto& [title, icon] : submenus) {
        auto* menu = new QMenu(QString::fromLatin1(title), window);
        if (icon)
            menu->setIcon(ActionIcons::icon(QLatin1String(icon)));
        m_propertyMenus.append(menu);
        // Its entry in a menu is reached by key, and offered by its rule.
        adopt(menuKey(QLatin1String(title)).toUtf8().constData(), menu->menuAction());
    }
}

QMenu* CommandRegistry::propertyMenu(const QString& key) const
{
    const QAction* entry = action(menuKey(key));
    return entry ? entry->menu<QMenu*>() : nullptr;
}

void CommandRegistry::addWindowShortcuts(QWidget* window, std::function<void()> close, std::function<void()> reset)
{
    m_closeShortcut = new QShortcut(QKeySequence(QKeySequence::Close), window, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(m_closeShortcut, &QShortcut::activated, window, std::move(close));
    m_resetShortcut = new QShortcut(QKeySequence::fromString(QStringLiteral("Ctrl+Shift+Q"), QKeySequence::NativeText),
                                    window, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(m_resetShortcut, &QShortcut::activated, window, std::move(reset));
}
