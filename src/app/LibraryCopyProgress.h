// The progress window of the first-time copy of the pattern library, which
// the settings store reports to (copied, total, item name) and asks whether
// to go on.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

class LibraryCopyProgress {
public:
    LibraryCopyProgress() = default;
    ~LibraryCopyProgress();
    LibraryCopyProgress(const LibraryCopyProgress&) = delete;
    LibraryCopyProgress& operator=(const LibraryCopyProgress&) = delete;

    // True while the copy may go on. The window appears on the first call,
    // and closes when the copy is complete or the user cancels (a later copy
    // then gets a new one).
    bool operator()(qint64 copied, qint64 total, const QString& name);

    QProgressDialog* dialog() const { return m_dialog; }

    // The process's one callback, for TykSettings::setLibraryCloneProgress.
    static bool libraryCloneProgress(qint64 copied, qint64 total, const QString& name);

private:
    QPointer<QProgressDialog> m_dialog;
};
