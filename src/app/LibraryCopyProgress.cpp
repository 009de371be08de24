/*
 * Shows a progress window during the pattern library copy and tells the copier whether to go on.
 * The first call makes the window, later calls update it, and it is dropped once the copy is
 * complete or cancelled, so another run gets a new one.
 */
#include "app/LibraryCopyProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <limits>

namespace {

// The dialog counts in int: a total of 3000000000 is capped at 2147483647, so the bar can fill
// early, while completion is judged on the uncapped numbers.
int clampInt(qint64 v)
{
    return int(qBound<qint64>(0, v, qint64(std::numeric_limits<int>::max())));
}

} // namespace

LibraryCopyProgress::~LibraryCopyProgress()
{
    delete m_dialog.data();
}

bool LibraryCopyProgress::operator()(qint64 copied, qint64 total, const QString& name)
{
    if (!m_dialog) {
        auto* dialog = new QProgressDialog(
            QCoreApplication::translate("main", "Setting up your Plankwise 6 pattern library from Plankwise 5.\n"
                                                "You can cancel \u2014 setup will resume next time you start "
                                                "Plankwise 6."),
            QCoreApplication::translate("main", "Cancel"), 0, clampInt(total));
        dialog->setWindowTitle(QCoreApplication::translate("main", "Plankwise 6 First-Time Setup"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(0);
        // Reaching the maximum must not reset or hide the window; it is closed below.
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        dialog->show();
        m_dialog = dialog;
    }
    m_dialog->setMaximum(clampInt(total));
    m_dialog->setValue(clampInt(copied));
    m_dialog->setLabelText(QCoreApplication::translate("main", "Copying: %1").arg(name));
    QCoreApplication::processEvents();
    // Handling events may have destroyed the window, so the pointer is tested again.
    const bool cancelled = m_dialog && m_dialog->wasCanceled();
    if (copied < total && !cancelled)
        return true;
    if (m_dialog) {
        m_dialog->close();
        m_dialog->deleteLater();
    }
    m_dialog = nullptr;
    return !cancelled;
}

bool LibraryCopyProgress::libraryCloneProgress(qint64 copied, qint64 total, const QString& name)
{
    // Never destroyed: a window must not outlive the application object.
    static auto* progress = new LibraryCopyProgress;
    return (*progress)(copied, total, name);
}
