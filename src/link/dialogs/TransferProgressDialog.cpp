/*
 * Shows a transfer's progress in a dialog that exists only between start and stop; while none is
 * open, updates do nothing.
 */
#include "link/dialogs/TransferProgressDialog.h"

#include "link/FlashUtil.h"
#include "link/HidUtil.h"

#include <QApplication>
#include <QProgressDialog>

TransferProgressDialog::~TransferProgressDialog()
{
    stop();
}

void TransferProgressDialog::start(const QString& text, int maximum)
{
    stop();
    progress = new QProgressDialog(text, QStringLiteral("Abort"), 0, maximum, QApplication::activeWindow());
    progress->setWindowTitle(QStringLiteral("Working..."));
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(0);
    // Reaching the maximum neither closes nor resets the dialog, so it stays up until stop is
    // called.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    QObject::connect(progress, &QProgressDialog::canceled, [] {
        if (HidUtil* hid = FlashUtil::hidUtil())
            hid->progressCancel();
    });
    progress->show();
    QApplication::processEvents();
}

void TransferProgressDialog::setMaximum(int maximum)
{
    if (progress)
        progress->setMaximum(maximum);
}

void TransferProgressDialog::setValue(int value)
{
    if (!progress)
        return;
    progress->setValue(value);
    // Handles waiting events, so that a press of Abort gets through while the caller is busy
    // transferring.
    QApplication::processEvents();
}

void TransferProgressDialog::stop()
{
    if (progress) {
        progress->hide();
        // Deleting the dialog clears the QPointer, so a second stop, such as the destructor's,
        // finds null and does nothing.
        delete progress;
    }
}
