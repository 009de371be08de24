// The status label, the progress bar and the background tasks whose combined
// progress it shows, the timer that polls those tasks, and the input block.
#include "mainwindow/StatusController.h"

#include "core/OfflineTask.h"
#include "core/TaskPool.h"
#include "mainwindow/MainFormShell.h"
#include "mainwindow/MyProgressBar.h"
#include "platform/ribbon/RibbonMainWindow.h"
#include "platform/ribbon/RibbonStatusBar.h"
#include "views/BoardWin.h"
#include "widgets/StatusButton.h"
#include "widgets/ViewArea.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QStatusBar>
#include <QTimerEvent>

#include <climits>
#include <mutex>

namespace {

// Drives the status bar from two sides: callers set the label and bar directly, while tracked
// tasks are polled by a timer that adds up their progress. trackTask starts the timer and
// pollTasks stops it once no work is left, so an idle window has no timer running. blockInput
// pairs an application-wide event filter with a busy cursor, and m_inputBlocked keeps the two in
// step. createStatusBar has to run before progress is set or tasks are polled, because the
// progress bar is used there without a null check. The interval is in milliseconds, so progress
// refreshes about twice a second.
constexpr int PollInterval = 500;

} // namespace

StatusController::StatusController(MainFormShell& window, Peers peers)
    : m_window(window)
    , m_peers(std::move(peers))
{
}

StatusController::~StatusController()
{
    // qApp is null once the application object is gone, and then there is no filter left to
    // remove.
    if (m_inputBlocked && qApp) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

void StatusController::createStatusBar()
{
    RibbonMainWindow* window = m_window.ribbon();
    auto* bar = new RibbonStatusBar;
    window->setStatusBar(bar);
    bar->clearMessage();
    m_statusLabel = new QLabel(tr("Ready"), bar);
    bar->addWidget(m_statusLabel, 4);
    m_progressBar = new MyProgressBar(bar, 100);
    m_progressBar->font = QFont(QStringLiteral("Helvetica"), 8, QFont::Bold, true);
    m_progressBar->setTextVisible(false);
    bar->addWidget(m_progressBar, 1);
    new StatusButton(window);
}

void StatusController::setStatus(const QString& text)
{
    if (m_statusLabel)
        m_statusLabel->setText(text);
    m_window.ribbon()->statusBar()->clearMessage();
}

void StatusController::clearStatus()
{
    if (m_statusLabel)
        m_statusLabel->setText(tr("Ready"));
    m_window.ribbon()->statusBar()->clearMessage();
}

void StatusController::setProgress(int value, int maximum)
{
    // The range goes first, so that the value is measured against the new maximum and not the old
    // one.
    m_progressBar->setRange(0, maximum);
    m_progressBar->setValue(value);
}

void StatusController::setProgressText(const QString& text)
{
    m_progressBar->setOwnText(text);
}

void StatusController::trackTask(const OfflineTask* task)
{
    // A task listed twice would have its progress counted twice in the sum.
    if (!task || m_tasks.contains(task))
        return;
    m_tasks.append(task);
    // One timer serves all tasks; a zero id means none is running.
    if (m_taskTimer == 0)
        m_taskTimer = startTimer(PollInterval, Qt::CoarseTimer);
}

void StatusController::untrackTask(const OfflineTask* task)
{
    // The timer is left running even if the list is now empty. The next poll then finds 0 of 0,
    // resets the bar and stops it.
    m_tasks.removeAll(task);
}

void StatusController::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id != 0 && id == m_taskTimer) {
        pollTasks();
        return;
    }
    QObject::timerEvent(event);
}

void StatusController::pollTasks()
{
    QString label = tr("Working");
    quint32 done = 0;
    quint32 total = 0;
    {
        // A task's progress is read under the pool's lock, and only while the
        // pool still holds the task: a released task deletes itself once
        // unheld, and an owner may delete one it forgot to untrack. Such a
        // task counts as ended and leaves the list.
        TaskPool& pool = TaskPool::instance();
        std::lock_guard<std::recursive_mutex> lock(pool.mutex);
        for (qsizetype i = 0; i < m_tasks.size();) {
            const OfflineTask* task = m_tasks.at(i);
            // Only the pointer's value is compared here; the task is not dereferenced until the
            // pool is known to hold it. After a removal the index stays, because the next task has
            // moved into this place.
            if (!pool.tasks.contains(const_cast<OfflineTask*>(task))) {
                m_tasks.removeAt(i);
                continue;
            }
            unsigned taskDone = 0;
            unsigned taskTotal = 0;
            QString text;
            task->progress(&taskDone, &taskTotal, &text);
            // Two tasks at 3 of 10 and 5 of 20 show as 8 of 30. With several texts, the last
            // non-empty one becomes the label.
            done += taskDone;
            total += taskTotal;
            if (!text.isEmpty())
                label = text;
            ++i;
        }
    }
    if (done < total) {
        // The sums are unsigned but the bar takes int, so both are capped at INT_MAX.
        m_progressBar->setRange(0, int(qMin<quint32>(total, INT_MAX)));
        m_progressBar->setValue(int(qMin<quint32>(done, INT_MAX)));
        setProgressText(label + QStringLiteral("..."));
        return;
    }
    // Reached when the sums are equal or no task is left. Finished tasks the pool still holds are
    // dropped here too, so the next batch starts its count from zero.
    m_progressBar->setValue(0);
    setProgressText(QString());
    m_tasks.clear();
    killTimer(m_taskTimer);
    m_taskTimer = 0;
}

void StatusController::blockInput(bool block)
{
    // Comes before the early return, so a page that moved to the front during a block still
    // receives the current state.
    if (ViewArea* host = m_peers.currentHost ? m_peers.currentHost() : nullptr)
        host->setInputBlocked(block);
    if (block == m_inputBlocked)
        return;
    m_inputBlocked = block;
    QStatusBar* bar = m_window.ribbon()->statusBar();
    if (block) {
        // Override cursors form a stack. The check for an unchanged state above keeps each set
        // matched by one restore.
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        qApp->installEventFilter(this);
        if (m_statusLabel)
            m_statusLabel->setText(tr("Rendering..."));
        bar->clearMessage();
    } else {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
        if (m_statusLabel)
            m_statusLabel->setText(QString());
        bar->clearMessage();
        // Keys go to the board again without a click on it first.
        if (BoardWin* view = m_window.activeView())
            view->setFocus();
    }
}

bool StatusController::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application, the filter sees events before their receivers do, and
    // returning true ends delivery. Types not listed, such as paint and timer events, pass
    // through, so the window keeps drawing and polling while blocked.
    if (m_inputBlocked) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
