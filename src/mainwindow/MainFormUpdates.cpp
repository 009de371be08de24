// Program updates from the main window: the check after start, and the
// installer opened once it is stored complete and checked.
#include "mainwindow/MainForm.h"
#include "mainwindow/MyProgressHelper.h"
#include "mainwindow/StatusController.h"
#include "mainwindow/providers/ProgramUpdateProvider.h"

#include <QRegularExpression>
#include <QStatusBar>

namespace {

// "Plankwise_6_001_00010.exe", "6.001.00010,beta": the version's numbers.
QList<int> versionOf(const QString& text)
{
    static const QRegularExpression grammar(QStringLiteral("(\\d+)[._](\\d{3})(?:[._](\\d{5}))?"));
    const QRegularExpressionMatch match = grammar.match(text);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

} // namespace

void MainForm::checkForUpdates()
{
    qDebug("in MainForm::checkForUpdates");
    ProgramUpdateProvider* updates = ProgramUpdateProvider::instance();
    if (!updates)
        return;
    updates->showNewsCheck(this);
    updates->autoUpdate();
}

void MainForm::launchUpdate()
{
    qDebug("Launching Plankwise Update");
    ProgramUpdateProvider* updates = ProgramUpdateProvider::instance();
    if (!updates || m_updateDownload)
        return; // a press while the download runs would open it twice
    const QStringList listed = updates->listedInstallers();
    if (listed.isEmpty())
        return;
    // The newest listed, wherever the service lists it.
    QString newest = listed.first();
    for (const QString& text : listed)
        if (versionOf(text) > versionOf(newest))
            newest = text;
    const QList<int> wanted = versionOf(newest);
    for (const QString& file : updates->downloadedInstallers()) {
        if (versionOf(file) == wanted) {
            updates->openInstaller(file);
            return;
        }
    }
    auto* helper = new MyProgressHelper(tr("Downloading Plankwise"), m_status.get());
    connect(helper, &MyProgressHelper::finish, this, &MainForm::finishUpdate);
    m_updateDownload = helper;
    updates->downloadInstaller(newest, helper);
}

void MainForm::finishUpdate(const QString& file)
{
    ProgramUpdateProvider* updates = ProgramUpdateProvider::instance();
    if (file.isEmpty() || !updates) {
        statusBar()->showMessage(tr("The update could not be downloaded."), 10000);
        return;
    }
    updates->openInstaller(file);
}
