// The finder's progress dialog.
#include "generators/dialogs/AiLayersProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

// Builds the dialog and shows it at once, with a range of 0 to 2 until setMaximum() gives the real
// number of steps.
AiLayersProgressDialog::AiLayersProgressDialog(QWidget* parent)
{
    m_dialog = new QProgressDialog(QCoreApplication::translate("AiLayers", "Looking at the design..."),
                                   QCoreApplication::translate("AiLayers", "Stop"), 0, 2, parent);
    m_dialog->setWindowTitle(QCoreApplication::translate("AiLayers", "Find Elements"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    // A stop is noticed between requests; the dialog stays up until then.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setValue(0);
    // Lets the dialog paint before the caller goes on with work that may not return to the event
    // loop for a while.
    QCoreApplication::processEvents();
}

AiLayersProgressDialog::~AiLayersProgressDialog()
{
    // The parent may have deleted the dialog already; the QPointer is then null and the delete
    // does nothing.
    delete m_dialog.data();
}

void AiLayersProgressDialog::setMaximum(int maximum)
{
    if (m_dialog)
        m_dialog->setMaximum(maximum);
}

void AiLayersProgressDialog::setStep(int value, const QString& label)
{
    if (!m_dialog)
        return;
    m_dialog->setValue(value);
    m_dialog->setLabelText(label);
    // The new label is set after setValue(), so it needs its own pass of events to be painted, and
    // a click on Stop is taken in here too.
    QCoreApplication::processEvents();
}

bool AiLayersProgressDialog::stopped() const
{
    // A dialog destroyed along with its parent counts as a stop.
    return !m_dialog || m_dialog->wasCanceled();
}

void AiLayersProgressDialog::finish()
{
    if (m_dialog) {
        m_dialog->setValue(m_dialog->maximum());
        // With auto-close off, reaching the maximum does not hide the dialog, so it is hidden
        // here.
        m_dialog->hide();
    }
}
