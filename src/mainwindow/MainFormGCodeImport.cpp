// The Import G-Code command: a program another CAM tool wrote becomes a new
// board tab, through the installed G-code import.
#include "core/dialogs/Prompts.h"
#include "mainwindow/providers/GCodeImportProvider.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/DocumentFilesController.h"

#include "core/TykSettings.h"

#include <QDialog>
#include <QFileInfo>

void MainForm::importGCodeFile()
{
    GCodeImportProvider* provider = GCodeImportProvider::instance();
    if (!provider)
        return;
    // As the other file commands do: the start screen would stay over the
    // new board's page.
    m_files->hideStartScreen();
    Prompts& prompts = Prompts::instance();
    TykSettings settings;
    const QString file =
        prompts.openFileName(this, tr("Import G-Code"), settings.getLastDir(TykSettings::GCode),
                             tr("G-Code (*.nc *.ngc *.gcode *.gc *.tap *.cnc);;All Files (*)"));
    if (file.isEmpty())
        return;
    settings.setLastFile(QFileInfo(file), TykSettings::GCode);

    QString error;
    std::unique_ptr<GCodeImportProvider::Session> session = provider->analyze(this, file, error);
    if (!session) {
        // A cancel ends silently.
        if (!error.isEmpty() && !error.startsWith(QLatin1String("Import canceled")))
            prompts.box(Prompts::Kind::Warning, this, tr("Import G-Code"), error, {tr("OK")});
        return;
    }
    {
        std::unique_ptr<QDialog> dialog(provider->makeDialog(this, *session, file));
        if (!dialog || prompts.dialog(dialog.get(), QStringLiteral("GCodeImportDialog")) != QDialog::Accepted)
            return;
    }
    error.clear();
    Board* board = provider->buildBoard(*session, file, m_files->defaultMachineTargetForNewBoard(), error);
    if (!board) {
        prompts.box(Prompts::Kind::Warning, this, tr("Import G-Code"),
                    error.isEmpty() ? tr("The file could not be imported.") : error, {tr("OK")});
        return;
    }
    m_documentTabs->createWin(board, nullptr, true);
    updateActions(activeWin());
}
