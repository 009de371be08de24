// The window's side dock and the panels the window keeps: each panel, kept
// dialog and the media catalogue made once by its key (from its registered
// factory, the window's own carving list or pattern tool window, or a
// placeholder that tells what the tab will hold), the dock's tabs with the
// collapse switch in front, the carving list's showing, the pattern library
// brought forward and put back, and the full-area widget that takes the
// document tabs' place while an editor runs there.
#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class CommandRegistry;
class MainFormShell;
class PatternTools;
class QAction;
class QDockWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

class SideDockController : public QObject {
    Q_OBJECT
public:
    // The keys under which the side dock's panels, the kept dialogs and the
    // media catalogue are made (PanelRegistry); factories register under
    // these names.
    static const char* const CutOutDialogKey;
    static const char* const TabDialogKey;
    static const char* const CarvTiltDialogKey;
    static const char* const TextDialogKey;
    static const char* const CarvListWinKey;
    static const char* const PatternToolsKey;
    static const char* const SvgLibraryKey;
    static const char* const ProjectToolsKey;
    static const char* const LibrariesPanelKey;
    static const char* const MallowyardPanelKey;
    static const char* const AssistantPanelKey;
    static const char* const AiCreditsBarKey;
    static const char* const MediaManagerKey;

    // The window form's widgets the dock lives in (made before the controller).
    struct Parts {
        // The document area, whose layout the full-area widget joins.
        QWidget* central = nullptr;
        QDockWidget* dock = nullptr;
        QWidget* contents = nullptr;
        QVBoxLayout* layout = nullptr;
        QTabWidget* tabs = nullptr;
    };

    // What the dock asks of the window besides its shell.
    struct Peers {
        // The object a higher library's factory makes under the key, or null
        // when none is registered.
        std::function<QObject*(const QString& key, QWidget* parent)> registered;
        // The Delete key in the carving list: the edit command's delete.
        std::function<void()> deleteSelection;
        // The document tabs the full-area widget stands in for.
        std::function<QWidget*()> documentTabs;
        // The carving list tab was made: it follows the view in front.
        std::function<void(QWidget* list)> carvingListMade;
    };

    // The commands give the actions the dock's panels follow by key (made
    // before the controller, outliving it).
    SideDockController(MainFormShell& window, CommandRegistry& commands, Parts parts, Peers peers);

    // A panel from the registry (the carving list and pattern tool window
    // of the window's own when none is registered), or its placeholder with
    // the tab's icon and tip; kept under its key. Null when nothing was made.
    QObject* makePanel(const char* key, QWidget* parent, const QString& icon, const QString& tip);
    // A panel, dialog or the media catalogue by its key (as registered or
    // the placeholder); null before it is made.
    QObject* panel(const QString& key) const { return m_panels.value(key); }
    const QHash<QString, QObject*>& panels() const { return m_panels; }

    // The dock's title sliver, the collapse switch as tab 0, the carving
    // list, the pattern tool window, the SVG library and project tools, and
    // the Libraries, Mallowyard and Gimbelot tabs, in that order.
    void buildSideDock();
    // The carving list tab's picture for the current theme.
    QIcon carvingListTabIcon() const;
    static QString carvingListIconName();

    // The panel of `key` in front of the dock, opened out and shown; null
    // when it is not made.
    QWidget* bringForward(const char* key);

    // ---- The pattern library ----
    // The side dock's pattern tool window, or null before it is made.
    PatternTools* patternTools() const;
    // What the side dock had in front, so that an editor that brought the
    // pattern library forward can put it back.
    struct DockFront {
        bool dockShown = false;
        bool collapsed = false;
        int tab = -1;
        int librariesPage = -1;
    };
    // Whether the user sees the pattern library: the dock open on the
    // Libraries tab with its Patterns page in front.
    bool patternLibraryShown() const;
    // Brings the pattern library to the front (the dock shown and opened
    // out); returns what was in front before.
    DockFront showPatternLibrary();
    void restoreDockFront(const DockFront& front);
    // Brings the Libraries tab to the front, on its Patterns page.
    void showPatternTab();

    // How the profile editor docks (the saved setting).
    int profileDockPreference() const { return m_profileDockPreference; }
    void setProfileDockPreference(int preference) { m_profileDockPreference = preference; }
    bool dockCollapsed() const { return m_dockCollapsed; }
    bool dockOnLeft() const { return m_dockLeft; }

    // ---- The carving list ----
    void showCarvList(bool shown);
    // Hides the carving list; whether it was shown, for a later restore.
    bool hideCarvList();
    // Shows a hidden carving list, hides a shown one.
    void toggleCarvList();

    // ---- The full-area widget ----
    // The widget takes the document tabs' place until showWindow().
    void hideWindow(QWidget* widget);
    void showWindow();
    // The full-area widget in the document tabs' place, or null.
    QWidget* fullAreaWidget() const { return m_fullAreaWidget; }

public slots:
    // The dock moved to `area`: the collapse switch's arrow follows.
    void locationDockTabWidget(Qt::DockWidgetArea area);
    // Tab 0 collapses an open dock to its tab strip and opens a collapsed one.
    void dockTabWidgetChanged(int index);

signals:
    // The Libraries tab (a higher library's panel, whose factory connects
    // it) shows its Patterns page.
    void patternsPageAsked();

protected:
    // The carving list's Delete key deletes the selection rather than
    // reaching a shortcut.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The side dock's carving list, wired to the window's type actions and
    // its Group and Ungroup commands.
    QObject* makeCarvListWin(QWidget* parent);
    // The side dock's pattern tool window, made without a parent, with the
    // relief view its preview is drawn by.
    QObject* makePatternTools();

    MainFormShell& m_window;
    CommandRegistry& m_commands;
    Parts m_parts;
    Peers m_peers;
    QHash<QString, QObject*> m_panels;
    int m_profileDockPreference = 0;
    bool m_dockCollapsed = false;
    bool m_dockLeft = false;
    QIcon m_minimizeIcon;
    QIcon m_maximizeIcon;
    // The dock's own maximum width and its size before it was collapsed.
    int m_openMaximumWidth = -1;
    QSize m_openSize;
    QPointer<QWidget> m_fullAreaWidget;
};
