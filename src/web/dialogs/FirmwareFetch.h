// The wait for one firmware download behind a window-modal progress dialog:
// its loop ends when the download completes or fails, or at once when the
// user presses Cancel.
#pragma once

#include "web/dialogs/DownloadProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QString>

class FirmwareFetch : public DownloadProgress {
public:
    explicit FirmwareFetch(QWidget* parent);

    void progress(int received, int expected) override;
    void complete(DownloadManager::DLTypeEnum kind, QString name, QString file) override;

    // Runs the loop unless the download already ended or was cancelled.
    void wait();
    bool completed() const { return m_completed; }
    bool cancelled() const { return m_dialog.wasCanceled(); }
    QString file() const { return m_file; }
    QProgressDialog& dialog() { return m_dialog; }

private:
    QProgressDialog m_dialog;
    QEventLoop m_loop;
    QString m_file;
    bool m_completed = false;
};
