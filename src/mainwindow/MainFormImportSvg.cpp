// Import SVG and the SVG import behind it: a drawing file (chosen with a
// preview, dropped from the SVG library or placed from its panel) becomes
// vector carvings on the board of the active view, and a chosen file is kept
// in the user's "My SVGs".
#include "core/dialogs/Prompts.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/DocumentFilesController.h"
#include "carving/CarvingHost.h"
#include "mainwindow/providers/SvgImportProviders.h"

#include "board/Board.h"
#include "core/TykSettings.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>

namespace {

// The file dialog's preview: the drawing fitted into the label on white, or
// "No preview" for anything that is no SVG with a size.
void showSvgPreview(QLabel* label, const QString& path)
{
    SvgImportProvider* reader = SvgImportProvider::instance();
    const QImage picture = reader && QFileInfo(path).isFile() ? reader->previewSvg(path, label->size()) : QImage();
    if (picture.isNull()) {
        label->setPixmap(QPixmap());
        label->setText(MainForm::tr("No preview"));
    } else {
        label->setPixmap(QPixmap::fromImage(picture));
    }
}

// A reader's progress in a progress dialog, as a long G-code read
// shows its own: setValue lets pending events run, so Cancel is seen.
class DialogProgress : public SvgImportProvider::Progress {
public:
    explicit DialogProgress(QProgressDialog* dialog) : m_dialog(dialog) {}
    void setValue(int percent) override
    {
        m_dialog->setValue(percent);
        QCoreApplication::processEvents();
    }
    bool wasCanceled() const override { return m_dialog->wasCanceled(); }

private:
    QProgressDialog* m_dialog;
};

} // namespace

bool MainForm::isCanceledImport(const QString& messages)
{
    return messages.startsWith(QLatin1String("Import canceled"));
}

void MainForm::importSvgFile()
{
    if (!activeWin())
        m_files->fileNew();
    BoardWin* view = activeWin();
    if (!view || !view->board()) {
        qInfo("No Board ... cancelled");
        return;
    }

    TykSettings settings;
    QFileDialog dialog(this, tr("Import SVG File"), settings.getLastDir(TykSettings::Svg), tr("SVG Files (*.svg);;"));
    dialog.setObjectName(QStringLiteral("ImportSvgFile"));
    // The preview needs the dialog's own layout.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* preview = new QLabel(tr("No preview"), &dialog);
        preview->setObjectName(QStringLiteral("svgPreview"));
        preview->setMinimumSize(240, 240);
        preview->setAlignment(Qt::AlignCenter);
        preview->setFrameShape(QFrame::StyledPanel);
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        connect(&dialog, &QFileDialog::currentChanged, preview,
                [preview](const QString& path) { showSvgPreview(preview, path); });
    }
    if (Prompts::instance().dialog(&dialog, dialog.objectName()) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return;

    settings.setLastFile(QFileInfo(path), TykSettings::Svg);
    QString messages;
    if (!importSvgFromPath(path, messages, false, nullptr, -1, false, QString())) {
        // The user's own cancel needs no word.
        if (!isCanceledImport(messages))
            Prompts::instance().box(Prompts::Kind::Warning, this, tr("Import Error"), messages, {tr("OK")});
        return;
    }
    UserSvgProvider* mine = UserSvgProvider::instance();
    if (mine && !mine->addUserSvg(path).isEmpty())
        mine->refreshMine();
    else
        qInfo("could not add %s to %s", qPrintable(path), "My SVGs");
    if (!messages.isEmpty())
        Prompts::instance().box(Prompts::Kind::Warning, this, tr("Import Warnings"), messages, {tr("OK")});
}

bool MainForm::importSvgFromPath(const QString& path, QString& messages, bool useNano, const TykMath::Point2d* at,
                                 int face, bool resolveFills, const QString& resolvedOut)
{
    if (!activeWin())
        m_files->fileNew();
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    if (!board) {
        messages = tr("No board is open.");
        return false;
    }
    // A face the board does not have is taken as "the face shown", as a
    // negative one is.
    if (face < 0 || face >= Board::FaceCount)
        face = view->selFaceIndex >= 0 && view->selFaceIndex < Board::FaceCount ? view->selFaceIndex : 0;

    SvgImportProvider* reader = SvgImportProvider::instance();
    if (!reader) {
        messages = tr("This build cannot import SVG files.");
        return false;
    }
    SvgImportProvider::Request request;
    request.path = path;
    request.fillResolving = useNano || qEnvironmentVariableIsSet("HB_SVG_NANO");
    request.resolveFills = resolveFills;
    request.at = at;
    request.resolvedOut = resolvedOut;
    // A drawing of thousands of shapes reads for a while: either reader
    // shows its progress once it has taken 400 ms and can be cancelled, which
    // leaves the board as it was. Renders asked for meanwhile (a timer's, a
    // posted one) wait until the read is over.
    QProgressDialog dialog(tr("Reading SVG..."), tr("Cancel"), 0, 100, this);
    dialog.setWindowTitle(tr("Import SVG"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    DialogProgress progress(&dialog);
    request.progress = &progress;
    QPointer<Board> alive(board);
    ++board->renderDeferral;
    QList<Carving*> placed;
    const bool ok = reader->importSvg(board, face, board->undoHistory(), request, messages, placed);
    dialog.close();
    if (!alive)
        return false;
    if (--board->renderDeferral == 0 && board->renderRequested && !ok) {
        board->renderRequested = false;
        board->render(false, true);
    }
    if (!ok)
        return false;
    board->renderRequested = board->renderDeferral > 0 && board->renderRequested;
    if (!placed.isEmpty())
        board->orientPlaced(placed);
    board->render(false, true);
    CarvingHost::refreshList();
    updateActions(view);
    return true;
}
