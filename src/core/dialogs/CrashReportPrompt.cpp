/*
 * Polls for sign-in with single-shot timers, asks the user once in a modal box, then gathers the
 * log files and hands them to the uploader. maybePrompt() calls itself again from the timer, so
 * every check in it runs afresh on each round. The rounds share one process-wide counter, while
 * "Don't ask again" is kept in the settings. Once files are gathered, upload() takes over their
 * clean-up, on its early exits as well as in the send callback.
 */
#include "core/dialogs/CrashReportPrompt.h"

#include "core/AccountService.h"
#include "core/CrashReporter.h"
#include "core/CrashUploader.h"
#include "core/TykSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Never reset, so a later maybePrompt() goes on from the rounds already spent.
int s_waits = 0;

// Looks texts up under the fixed context "CrashReporter"; translations filed under another context
// are not found, and the source text shows instead.
QString tr(const char* text)
{
    return QCoreApplication::translate("CrashReporter", text);
}

} // namespace

int CrashReportPrompt::signInWaits()
{
    return s_waits;
}

void CrashReportPrompt::maybePrompt(QWidget* parent, int retryMs)
{
    if (TykSettings().value("crashReport/dontAsk", false).toBool()) {
        qDebug("crash report: last run crashed, not offering -- \"Don't ask again\" is set");
        return;
    }
    AccountService* account = AccountService::instance();
    if (!account)
        return;
    if (!account->isSignedIn()) {
        // Counts 0 to 29 each schedule another round and 30 gives up: 30 waits of the default 2000
        // ms make the 60 s in the message.
        if (s_waits > 29) {
            qDebug("crash report: last run crashed, not offering -- still not signed in after 60 s");
            return;
        }
        ++s_waits;
        // The raw pointer is only compared with null, never followed. A parent destroyed during
        // the wait leaves guard null but parent set, which ends the polling; a parent that was
        // null from the start keeps it going.
        QPointer<QWidget> guard(parent);
        QTimer::singleShot(retryMs, [guard, parent, retryMs] {
            if (guard || !parent)
                maybePrompt(guard, retryMs);
        });
        return;
    }
    if (s_waits > 0)
        qDebug("crash report: signed in after %d s; offering to send the last run's logs", s_waits * 2);

    const QStringList recent = TykSettings().recentFilesList();
    const QString lastProject = recent.isEmpty() ? QString() : recent.first();
    const QFileInfo project(lastProject);

    QMessageBox box(QMessageBox::Question, tr("Hobbelstane Assistant"),
                    tr("It looks like Plankwise didn't shut down properly last time."), QMessageBox::NoButton,
                    parent);
    box.setInformativeText(
        tr("May I send the diagnostic logs to Hobbelstane support so we can look into it?"));
    QCheckBox* include = nullptr;
    // Without a recent project that still exists as a file, include stays null and no checkbox
    // appears.
    if (!lastProject.isEmpty() && project.isFile()) {
        include = new QCheckBox(&box);
        // A project of exactly MaxProjectBytes may still be attached. The size shown is cut to
        // whole megabytes, so 26738688 bytes (25.5 MB) reads as 25.
        if (project.size() > CrashReporter::MaxProjectBytes) {
            include->setText(tr("Project “%1” is too large to attach (%2 MB)")
                                 .arg(project.fileName())
                                 .arg(project.size() / (1024 * 1024)));
            include->setEnabled(false);
        } else {
            include->setText(tr("Also include “%1” (helps us reproduce)").arg(project.fileName()));
        }
        box.setCheckBox(include);
    }
    QPushButton* send = box.addButton(tr("Send"), QMessageBox::AcceptRole);
    box.addButton(tr("Not now"), QMessageBox::RejectRole);
    QPushButton* never = box.addButton(tr("Don't ask again"), QMessageBox::DestructiveRole);
    box.setDefaultButton(send);
    box.exec();

    if (box.clickedButton() == never) {
        TykSettings().setValue("crashReport/dontAsk", true);
        return;
    }
    // "Not now" and closing the box both end here with the setting untouched, so a later call may
    // ask again.
    if (box.clickedButton() != send)
        return;
    const bool withProject = include && include->isEnabled() && include->isChecked();
    const QList<QString> files = CrashReporter::gatherLogFiles(withProject ? lastProject : QString());
    if (files.isEmpty()) {
        QMessageBox::information(parent, tr("Nothing to send"), tr("No log files were found to send."));
        return;
    }
    upload(parent, files);
}

void CrashReportPrompt::upload(QWidget* parent, const QList<QString>& files)
{
    AccountService* account = AccountService::instance();
    CrashUploader* uploader = CrashUploader::instance();
    if (!account || !uploader) {
        CrashReporter::removeStagingFolder(files);
        return;
    }
    const QString token = account->assistantToken();
    if (token.isEmpty()) {
        QMessageBox::warning(parent, tr("Not signed in"),
                             tr("Please sign in first so the logs can be sent to support."));
        CrashReporter::removeStagingFolder(files);
        return;
    }
    // The callback can outlive both this call and the parent: files is captured by value, and a
    // vanished parent turns guard into null, which leaves the message box without a parent.
    QPointer<QWidget> guard(parent);
    uploader->send(
        CrashReporter::uploadForm(account->customerId(), token, files), parent, [guard, files](bool ok) {
            if (ok)
                QMessageBox::information(guard, tr("Logs sent"),
                                         tr("Thank you -- the diagnostic logs were sent to Hobbelstane "
                                            "support."));
            else
                QMessageBox::warning(guard, tr("Couldn't send logs"),
                                     tr("The logs could not be sent right now. Please try again later or "
                                        "contact support directly."));
            // Runs after the message box closes, whether the upload worked or not.
            CrashReporter::removeStagingFolder(files);
        });
}
