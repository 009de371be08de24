// The image-to-relief wizard for the layers below it: the pattern library's
// image import, the board view's drops (pictures, and the SVG catalogue's
// drawings through the catalogue and the window's SVG import) and the main
// window's Import Image and image Paste. Start-up installs it.
#pragma once

#include "editor/DropImport.h"
#include "library/dialogs/LibraryHost.h"
#include "mainwindow/OperationDialogs.h"

#include <functional>

class AImportDialog;

class ImageReliefAdapter : public LibraryImageImporter, public DropImportProvider, public ImageImportProvider {
public:
    // Idempotent: one adapter serves all three interfaces.
    static void install();

    Pattern* imageToRelief(const QImage& image, QWidget* parent) override;
    bool importImage(QWidget* parent, const QString& title, const QImage& image, Pattern* out) override;
    QByteArray downloadSvg(const QString& id) override;
    QString userSvgFolder() const override;
    bool runImageWizard(QWidget* parent, bool fromClipboard, Pattern* out) override;
    bool runPatternWizard(QWidget* parent, const Pattern& relief, Pattern* out) override;
    bool importSvgFromPath(BoardWin* view, Board* board, int face, const QString& path, const QPointF& at,
                           bool pathReader) override;

    // The wizard's relief at the size typed (before the preview options),
    // or false when it was cancelled or made none.
    static bool runWizard(QWidget* parent, const QString& title, const QImage& image, Pattern* out);
    // Runs the wizard in place of its exec() (the tests' user); empty restores exec().
    static void setRunner(std::function<int(AImportDialog&)> runner);
};
