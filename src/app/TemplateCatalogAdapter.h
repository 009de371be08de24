// The main window's way into the template catalogue: opening packed
// templates, preparing a template's board as a new project, and saving a
// board as a template (the save dialog, the conventions, the manifest).
#pragma once

#include "mainwindow/providers/FileProviders.h"

class TemplateCatalogAdapter : public TemplateCatalogProvider {
public:
    // Installs the one adapter; idempotent.
    static void install();

    bool available() const override;
    bool skipToBoard(Fio* fio) override;
    void unlockCutouts(Board* board, bool recordUndo) override;
    void repairShrunkRise(Board* board) override;
    bool scaleBoard(Board* board, double width, double height) override;

    QStringList bitNames(Board* board) override;
    bool askToSave(QWidget* parent, const QString& name, Board* board, TemplateSaveAnswers* answers) override;
    int applyLockConvention(Board* board) override;
    int shrinkPatterns(Board* board, double factor) override;
    QImage cropToContent(const QImage& image, int margin) override;
    bool save(const TemplateRecord& record, const QImage* picture) override;
};
