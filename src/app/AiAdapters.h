// The window's AI requests served by the layers above it: the generation
// dialog and the background job of the account services, the line-art
// dialog, the model and image import dialogs, the picture carving's relief
// readers, and the SVG import of a line drawing into the board and "My SVGs".
// Start-up installs them, and hands the picture carving's new plaques to the
// window's picture relief.
#pragma once

#include "mainwindow/providers/AiProviders.h"

class AiPatternAdapter : public AiPatternProvider, public AiResultProvider, public AiLineArtImporter {
public:
    // Installs the one adapter as all three, and the picture relief's starter.
    static void install();

    bool runDialog(QWidget* parent, bool offerLineArt, QObject* credits, AiRequest* out, bool* hasPicture) override;
    QString endpoint() override;
    bool startJob(QWidget* parent, const AiRequest& request, Ready ready, Failed failed) override;
    QString lineArtSourcePath(const QString& resultPath) override;
    bool removeResultFolder(const QString& resultPath) override;

    bool canPreviewLineArt(const QString& path) override;
    bool runLineArt(QWidget* parent, const QString& path, double carveHeightIn, double grooveIn,
                    const QString& sourcePath, const QString& endpoint, QString* written) override;
    bool runModelImport(QWidget* parent, const QString& path, double sizeInches, const QString& subject,
                        const QString& imageB64, const QString& endpoint, Pattern* out) override;
    Pattern loadReliefMesh(const QString& path, const QString& name) override;
    Pattern loadHeightmap(const QString& path, const QString& name) override;
    void lowerReliefBackground(Pattern& relief) override;
    WizardResult runReliefWizard(QWidget* parent, const WizardOptions& options, const Pattern* relief,
                                 Pattern* out) override;

    bool importLineArt(MainForm* window, const QString& path, const QString& stagingPath,
                       QString* messages) override;
    QString addToMySvgs(const QString& path) override;
};
