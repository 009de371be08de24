// What the Import G-Code command needs of the G-code import, which lives in
// a higher layer: the analysis of a file behind a progress dialog, the import
// dialog and the board made from its last build. Until one is installed the
// command is disabled.
#pragma once

#include <QString>

#include <memory>

class Board;
class QDialog;
class QWidget;

class GCodeImportProvider {
public:
    // One file's import from its analysis to its board; discarded at the end
    // of the command whatever happened.
    class Session {
    public:
        virtual ~Session() = default;
    };

    virtual ~GCodeImportProvider() = default;

    // The installed provider, or null.
    static GCodeImportProvider* instance();
    // Installs `provider` (not owned; nullptr removes it).
    static void setInstance(GCodeImportProvider* provider);

    // Scans the file behind a window-modal progress dialog of `parent`. Null
    // with error set when it fails; a cancel's error begins "Import canceled".
    virtual std::unique_ptr<Session> analyze(QWidget* parent, const QString& path, QString& error) = 0;
    // The import dialog for the analysed file (owned by the caller), run
    // through the window's prompts.
    virtual QDialog* makeDialog(QWidget* parent, Session& session, const QString& path) = 0;
    // The board of the dialog's last build (owned by the caller), or null
    // with error set (possibly empty).
    virtual Board* buildBoard(Session& session, const QString& path, const QString& machineTarget,
                              QString& error) = 0;
};
