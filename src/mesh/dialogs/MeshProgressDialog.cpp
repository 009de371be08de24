/*
 * Passes a mesh loop's progress on to a QProgressDialog, answering 0 or false when there is none,
 * and spaces its own rounds of events by EventIntervalMs.
 */
#include "mesh/dialogs/MeshProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

int MeshProgressDialog::maximum() const
{
    return m_dialog ? m_dialog->maximum() : 0;
}

int MeshProgressDialog::value() const
{
    return m_dialog ? m_dialog->value() : 0;
}

void MeshProgressDialog::setValue(int value)
{
    if (!m_dialog)
        return;
    // Out of range is ignored by the dialog itself.
    m_dialog->setValue(value);
    // The timer is invalid until the first call, which therefore runs events at once.
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < EventIntervalMs)
        return;
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}

bool MeshProgressDialog::wasCanceled() const
{
    return m_dialog && m_dialog->wasCanceled();
}

void MeshProgressDialog::setMaximum(int maximum)
{
    if (m_dialog)
        m_dialog->setMaximum(maximum);
}
