// The status label, the progress bar and the background tasks whose combined
// progress it shows, and the window's timer that polls those tasks.
#include "mainwindow/MainForm.h"

#include "mainwindow/MyProgressBar.h"

#include "core/OfflineTask.h"
#include "core/TaskPool.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimerEvent>

#include <climits>
#include <mutex>

namespace {

constexpr int PollInterval = 500;

} // namespace

void MainForm::clearStatus()
{
    if (m_statusLabel)
        m_statusLabel->setText(tr("Ready"));
    statusBar()->clearMessage();
}

void MainForm::setProgress(int value, int maximum)
{
    m_progressBar->setRange(0, maximum);
    m_progressBar->setValue(value);
}

void MainForm::setProgressText(const QString& text)
{
    m_progressBar->setOwnText(text);
}

void MainForm::trackTask(const OfflineTask* task)
{
    if (!task || m_tasks.contains(task))
        return;
    m_tasks.append(task);
    if (m_taskTimer == 0)
        m_taskTimer = startTimer(PollInterval, Qt::CoarseTimer);
}

void MainForm::untrackTask(const OfflineTask* task)
{
    m_tasks.removeAll(task);
}

void MainForm::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id != 0 && id == m_taskTimer) {
        pollTasks();
        return;
    }
    // Timers of the base window and of the ribbon run on this object too.
    RibbonMainWindow::timerEvent(event);
}

void MainForm::pollTasks()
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
            if (!pool.tasks.contains(const_cast<OfflineTask*>(task))) {
                m_tasks.removeAt(i);
                continue;
            }
            unsigned taskDone = 0;
            unsigned taskTotal = 0;
            QString text;
            task->progress(&taskDone, &taskTotal, &text);
            done += taskDone;
            total += taskTotal;
            if (!text.isEmpty())
                label = text;
            ++i;
        }
    }
    if (done < total) {
        m_progressBar->setRange(0, int(qMin<quint32>(total, INT_MAX)));
        m_progressBar->setValue(int(qMin<quint32>(done, INT_MAX)));
        setProgressText(label + QStringLiteral("..."));
        return;
    }
    m_progressBar->setValue(0);
    setProgressText(QString());
    m_tasks.clear();
    killTimer(m_taskTimer);
    m_taskTimer = 0;
}
