// The panels, dialogs and page contents that libraries above the main window
// add to it: the text dialog, pattern tools, SVG library, project tools,
// libraries and store panels, assistant, AI credit bar, media catalogue, the
// cut-out, tab and tilt dialogs, and extra groups on the ribbon pages. The
// application entry registers their factories before it builds the main
// window; the window makes each once, at its place in the construction, and
// shows an empty placeholder with the tab's icon and tool tip for a panel
// that nobody registered.
//
// A factory connects what its object asks of the window (the cut-out
// dialog's Flip and Hide, the tilt panel's changes and close, the AI credit
// bar's Generate and sign-in) and what the window asks of it (the credit
// bar's refresh, the assistant's focus, the Libraries tab's Patterns page,
// the SVG library's tint after a theme change),
// and starts the media catalogue's scans.
#pragma once

#include <QString>

#include <functional>

class MainForm;
class QObject;
class QWidget;
class RibbonPage;

class PanelRegistry {
public:
    // Makes the object for the window; `parent` is the parent the window
    // wants (null for dock tabs, which the tab widget adopts).
    using Factory = std::function<QObject*(MainForm& window, QWidget* parent)>;
    // Adds groups to a ribbon page after the window's own builder ran.
    using PageBuilder = std::function<void(MainForm& window, RibbonPage* page)>;

    static void registerFactory(const QString& key, Factory factory);
    static bool has(const QString& key);
    // The registered object, or null when nothing is registered under the key.
    static QObject* create(const QString& key, MainForm& window, QWidget* parent);

    // Builders run in registration order for the page of that title.
    static void registerPageBuilder(const QString& pageTitle, PageBuilder builder);
    static void buildPage(const QString& pageTitle, MainForm& window, RibbonPage* page);

    // Forgets every registration (tests).
    static void clear();
};
