/*
 * Passes a download's progress on to the status bar through a guarded pointer, so the bar is left
 * alone once the status controller has been destroyed.
 */
#include "mainwindow/MyProgressHelper.h"

#include "mainwindow/StatusController.h"
#include "mainwindow/MyProgressBar.h"

MyProgressHelper::MyProgressHelper(const QString& title, StatusController* status) : m_status(status)
{
    if (status && status->progressBar() && status->progressBar()->ownText() != title)
        status->setProgressText(title);
}

MyProgressHelper::~MyProgressHelper()
{
    if (ProgramUpdateProvider* provider = ProgramUpdateProvider::instance())
        provider->withdraw(this);
}

void MyProgressHelper::progress(int received, int expected)
{
    if (m_status && expected > 0)
        m_status->setProgress(received, expected);
}

void MyProgressHelper::complete(const QString& file)
{
    if (m_status) {
        m_status->setProgressText(QString());
        m_status->setProgress(0, 100);
    }
    emit finish(file);
    // Deferred to the event loop, so this object outlives the present call and the slots run by
    // finish.
    deleteLater();
}
