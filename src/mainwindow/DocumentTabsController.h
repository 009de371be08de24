// The document tabs: one page per open board (a split page with a read-only
// turned view for rotary and fourth-axis boards), which view hosts belong to
// which page, the view in front, the question before a modified board's page
// closes, and the deletion of closed pages once nothing paints or renders in
// them.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class Board;
class BoardWin;
class DocumentTabWidget;
class MainFormShell;
class OfflineTask;
class QImage;
class QToolButton;
class QWidget;
class Undo;
class ViewArea;

class DocumentTabsController : public QObject {
    Q_OBJECT
public:
    // What the tabs ask of the window besides its shell.
    struct Peers {
        // Tells every concern that `page` (null: none) is the page in front.
        std::function<void(QWidget* page)> activated;
        // The input tool bar's unit labels follow the board's measure.
        std::function<void(const Board* board)> showUnits;
        // The ribbon's and tool bars' view choices applied to a new view.
        std::function<void(BoardWin* view)> applyViewOptions;
        // The saved grid, snap and label options of the active view's kind.
        std::function<void()> restoreViewOptions;
        // The texture a new board's views show (a lithophane its own).
        std::function<void(const Board* board)> chooseTexture;
        // A view's history changed its undo or redo state.
        std::function<void(Undo* history)> historyChanged;
        // Save Board on the active board, as the File menu does it.
        std::function<void()> saveActive;
        // Close Board, as the File menu does it.
        std::function<void()> closeActive;
        // The status bar stops tracking a board's render tasks.
        std::function<void(const OfflineTask* task)> untrackTask;
    };

    DocumentTabsController(MainFormShell& window, Peers peers);

    // Makes the tab widget in `parent` with its close button in the corner;
    // the pages' switches reach `activated`.
    DocumentTabWidget* createTabs(QWidget* parent);
    DocumentTabWidget* tabWidget() const { return m_tabWidget; }
    QToolButton* closeButton() const { return m_closeButton; }

    // ---- Board pages ----
    // Makes the page and views for a board, shows them and makes the page
    // current; a flat board is rendered when `render` asks for it.
    void createWin(Board* board, QImage* picture, bool render);
    // Two-step creation for code that builds several boards in a row: a
    // single-view page with the board set, neither shown nor current...
    BoardWin* startCreateBoardWin(Board* board);
    // ...and its completion once the board is filled.
    void finishCreateBoardWin(BoardWin* view);
    // Brings the page of `view` to the front.
    void setActiveWin(BoardWin* view);
    // Makes the tab of `window` current when it is one of the document tabs.
    void setCurrentWindow(QWidget* window);
    // The editable view of that board, or null.
    BoardWin* winForBoard(Board* board) const;
    // The tab pages in tab order.
    QList<QWidget*> winList() const;

    // ---- The view in front ----
    // The board view the window's commands act on (the stand-in of an open
    // edit panel in place of its view), or null.
    BoardWin* activeWin() const;
    // The companion view that shows the active board turned, or null.
    BoardWin* slaveWin() const;
    // The read-only turned view that shares the page of `view`, or null.
    BoardWin* companionOf(BoardWin* view) const;
    ViewArea* currentViewHost() const { return m_viewHost; }
    // The step of a new active view: the page's main host becomes the view
    // host (a stand-in view hears that it stopped or started being shown);
    // its board view is returned.
    BoardWin* showPageHost(QWidget* page);
    // A later step of it: the close button shows while a page is open.
    void showCloseButton(const QWidget* page);

    // ---- The view registry ----
    // Which view hosts belong to which document tab. A flat board's page is
    // its main host; a turned board's page holds the main host and a
    // secondary host with the read-only 3-D view.
    void registerView(QWidget* page, ViewArea* mainHost, ViewArea* secondaryHost);
    void unregisterView(QWidget* page);
    ViewArea* mainHostOf(QWidget* page) const { return m_pageHosts.value(page); }
    QWidget* pageOf(ViewArea* mainHost) const { return m_hostPages.value(mainHost); }
    ViewArea* secondaryHostOf(ViewArea* mainHost) const { return m_secondaryHosts.value(mainHost); }

    // ---- Closing board pages ----
    // Asks before a modified board is closed; true when the page may go.
    bool promptSave(ViewArea* area);
    // Closes a document tab page as its close event does: asks promptSave,
    // then removes the tab, drops its registry entries and queues its widgets
    // for deletion. False when the user kept the page.
    bool closePage(QWidget* page);
    // The window's close: closes every board page in tab order, asking about
    // each modified board; false at the first one the user keeps (the pages
    // after it stay).
    bool closeAllPages();
    // False after the user cancelled a board's save question while it closed.
    bool lastSavePrompt() const { return m_lastSavePrompt; }
    // Closed pages' widgets waiting to be deleted, and the deletion timer's id
    // (0 while none runs).
    const QList<QWidget*>& pendingDeletions() const { return m_pendingDeletions; }
    int deletionTimerId() const { return m_deletionTimer; }

protected:
    // A board page's close event: asks and closes, or consumes the event
    // when the user keeps the page.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The deletion of closed pages.
    void timerEvent(QTimerEvent* event) override;

private:
    bool pageCloseEvent(QObject* watched, QEvent* event);
    void deletePendingWidgets();
    // The board view's history keeps the undo and redo actions in step.
    void followHistory(BoardWin* view);

    MainFormShell& m_window;
    Peers m_peers;
    DocumentTabWidget* m_tabWidget = nullptr;
    QToolButton* m_closeButton = nullptr;
    ViewArea* m_viewHost = nullptr;
    QHash<QWidget*, ViewArea*> m_pageHosts;
    QHash<ViewArea*, QWidget*> m_hostPages;
    QHash<ViewArea*, ViewArea*> m_secondaryHosts;
    bool m_lastSavePrompt = true;
    int m_deletionTimer = 0;
    QList<QWidget*> m_pendingDeletions;
};
