// The G-code import as the Import G-Code command asks for it: the analysis
// behind a window-modal progress dialog, the options dialog and the board.
#pragma once

#include "mainwindow/providers/GCodeImportProvider.h"

class GCodeImportDialogProvider : public GCodeImportProvider {
public:
    // Installs the one provider (at start-up, and in tests).
    static void install();

    std::unique_ptr<Session> analyze(QWidget* parent, const QString& path, QString& error) override;
    QDialog* makeDialog(QWidget* parent, Session& session, const QString& path) override;
    Board* buildBoard(Session& session, const QString& path, const QString& machineTarget,
                      QString& error) override;
};
