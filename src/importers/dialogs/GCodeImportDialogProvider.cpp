// The Import G-Code command's provider over GCodeImporter, its dialog and
// GCodeBoardGen.
#include "importers/dialogs/GCodeImportDialogProvider.h"

#include "importers/GCodeBoardGen.h"
#include "importers/GCodeImporter.h"
#include "importers/GCodeProgress.h"
#include "importers/dialogs/GCodeImportDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace gcodeprovider {

// Connects the import command to the G-code importer through sessions. install registers the
// provider; analyze reads a file into a new session; makeDialog and buildBoard then work on the
// importer inside that session, so options set in the dialog are present when the board is built.
// The dialog keeps a bare pointer to that importer, so the session must outlive it.
class ImportSession : public GCodeImportProvider::Session {
public:
    GCodeImporter importer;
};

// The reader's progress shown in a progress dialog; setValue lets pending
// events run, so the Cancel button is seen.
class DialogProgress : public GCodeProgress {
public:
    explicit DialogProgress(QProgressDialog* dialog) : m_dialog(dialog) {}
    void setValue(int percent) override
    {
        m_dialog->setValue(percent);
        QCoreApplication::processEvents();
    }
    bool wasCanceled() const override { return m_dialog->wasCanceled(); }

private:
    // Not owned: it points to the dialog on analyze's stack and must not be used after that call.
    QProgressDialog* m_dialog;
};

} // namespace gcodeprovider

using namespace gcodeprovider;

void GCodeImportDialogProvider::install()
{
    // A function-local static lives until the program ends, so the registered pointer stays valid,
    // and a repeated install registers the same object.
    static GCodeImportDialogProvider provider;
    GCodeImportProvider::setInstance(&provider);
}

std::unique_ptr<GCodeImportProvider::Session> GCodeImportDialogProvider::analyze(QWidget* parent,
                                                                                const QString& path,
                                                                                QString& error)
{
    auto session = std::make_unique<ImportSession>();
    QProgressDialog dialog(QCoreApplication::translate("GCodeImport", "Reading G-code..."),
                           QCoreApplication::translate("GCodeImport", "Cancel"), 0, 100, parent);
    dialog.setWindowModality(Qt::WindowModal);
    // In milliseconds, so a file that reads quickly shows no progress dialog.
    dialog.setMinimumDuration(400);
    DialogProgress progress(&dialog);
    const bool ok = session->importer.analyze(path, error, &progress);
    dialog.close();
    // On failure the session and its importer are destroyed here, and the caller gets null.
    if (!ok)
        return nullptr;
    return session;
}

QDialog* GCodeImportDialogProvider::makeDialog(QWidget* parent, Session& session, const QString& path)
{
    // The cast is not checked at run time: the session must be one that analyze returned.
    return new GCodeImportDialog(parent, &static_cast<ImportSession&>(session).importer, path);
}

Board* GCodeImportDialogProvider::buildBoard(Session& session, const QString& path, const QString& machineTarget,
                                             QString& error)
{
    GCodeBoardGen gen(&static_cast<ImportSession&>(session).importer, path);
    return gen.buildBoard(machineTarget, error);
}
