// The status line of the main window: the status label, the progress bar
// with the combined progress of the background tasks it tracks (polled on a
// timer of its own while any runs), and the input block while a board
// renders (a busy cursor, and no key, click or wheel reaches any widget).
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class MainFormShell;
class MyProgressBar;
class OfflineTask;
class QLabel;
class QTimerEvent;
class ViewArea;

class StatusController : public QObject {
    Q_OBJECT
public:
    struct Peers {
        // The host of the document page in front, which keeps its own block
        // flag; null without one.
        std::function<ViewArea*()> currentHost;
    };

    StatusController(MainFormShell& window, Peers peers);
    // A block still on ends with the window: its cursor and filter go.
    ~StatusController() override;

    // Puts the status bar on the window: the label ("Ready"), the progress
    // bar and the sign-in button.
    void createStatusBar();
    // Null before createStatusBar.
    QLabel* statusLabel() const { return m_statusLabel; }
    MyProgressBar* progressBar() const { return m_progressBar; }

    // The label's text; a transient message of the status bar goes.
    void setStatus(const QString& text);
    // The label says "Ready" again.
    void clearStatus();
    // The progress bar's range becomes 0 to `maximum`, then its value `value`.
    void setProgress(int value, int maximum);
    // The text over the progress bar; repainted at once, and only when it changes.
    void setProgressText(const QString& text);

    // Adds a task (a board's render task group) to the tracked tasks whose
    // progress the bar shows, once; starts the poll timer.
    void trackTask(const OfflineTask* task);
    void untrackTask(const OfflineTask* task);
    const QList<const OfflineTask*>& trackedTasks() const { return m_tasks; }
    // The id of the timer that polls the tracked tasks, 0 while none runs.
    int taskTimerId() const { return m_taskTimer; }

    // Blocks or unblocks user input; the page in front's host follows every
    // call, the cursor and the filter only a change.
    void blockInput(bool block);
    bool inputBlocked() const { return m_inputBlocked; }

protected:
    // The task poll.
    void timerEvent(QTimerEvent* event) override;
    // While blocked: swallows the user's input to every object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pollTasks();

    MainFormShell& m_window;
    Peers m_peers;
    QLabel* m_statusLabel = nullptr;
    MyProgressBar* m_progressBar = nullptr;
    QList<const OfflineTask*> m_tasks;
    int m_taskTimer = 0;
    bool m_inputBlocked = false;
};
