// Commands that take the active board somewhere other than its own file:
// sharing it on the store, saving it as a template, and writing its
// constraints to a file of their own. None of them changes the user's board:
// sharing hands the project's bytes over from memory, and a template is made
// from a copy of the board read back from its own record.
#include "mainwindow/MainForm.h"
#include "mainwindow/CompileController.h"

#include "board/Board.h"
#include "board/ProjectFile.h"
#include "constraints/Constraint.h"
#include "core/Fio.h"
#include "core/MessageCatalogue.h"
#include "core/Undo.h"
#include "core/dialogs/Prompts.h"
#include "mainwindow/providers/FileProviders.h"
#include "views/BoardWin.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <memory>

namespace {

// Catalogue message 37's argument: the path with its colons made slashes,
// then the reason when there is one.
QString saveErrorArgs(const QString& path, const QString& error = QString())
{
    QString shown = path;
    shown.replace(QLatin1Char(':'), QLatin1Char('/'));
    return MessageCatalogue::joinArgs({error.isEmpty() ? shown : shown + QStringLiteral(" - ") + error});
}

} // namespace

// The board as the view shows it, without its overlay, cropped to what is
// drawn and fitted into the box; null when the view renders nothing.
static QImage boardPicture(BoardWin* view, const QSize& box)
{
    if (!view)
        return QImage();
    // The view cube is the view's overlay: off for the picture, then back.
    const bool cube = view->cubeShown();
    view->setCubeShown(false);
    const QPixmap shot = view->renderPixmap(0, 0);
    view->setCubeShown(cube);
    view->update(false);
    if (shot.isNull())
        return QImage();
    QImage image = shot.toImage();
    if (TemplateCatalogProvider* templates = TemplateCatalogProvider::instance())
        image = templates->cropToContent(image, 8);
    if (image.isNull())
        return image;
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void MainForm::fileShareProject()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    ProjectShareProvider* store = ProjectShareProvider::instance();
    if (!board || !store)
        return;
    const QString base = QFileInfo(board->filePath()).completeBaseName();
    const QString name = base.isEmpty() ? tr("My Project") : base;
    // The bytes a save would write, made in memory: no file in the shared
    // temporary folder, whose name another user could plant a link on.
    board->cancelTasks();
    QByteArray bytes;
    QString error;
    if (!ProjectFile::toBytes(*board, bytes, &error) || bytes.isEmpty()) {
        Prompts::instance().message(Prompts::Kind::Critical, this, 37,
                                    saveErrorArgs(name + QStringLiteral(".tvn"),
                                                  error.isEmpty() ? tr("unknown internal error") : error),
                                    {tr("OK")});
        return;
    }
    const QStringList bits =
        TemplateCatalogProvider::instance() ? TemplateCatalogProvider::instance()->bitNames(board) : QStringList();
    QStringList boards;
    if (const int upi = board->unitsPerInch(); upi > 0)
        boards << tr("One board, %1\" x %2\" x %3\"")
                      .arg(QString::number(board->faceWidthUnits(0) / double(upi), 'g', 4),
                           QString::number(board->faceHeightUnits(0) / double(upi), 'g', 4),
                           QString::number(board->faceDepthUnits(0) / double(upi), 'g', 3));
    const QSize box(1600, 1200);
    QPointer<BoardWin> shown(view);
    store->share(this, bytes, name + QStringLiteral(".tvn"), boardPicture(view, box), name, bits, boards,
                 [shown, box] { return boardPicture(shown, box); });
}

void MainForm::fileSaveAsTemplate()
{
    BoardWin* view = activeWin();
    Board* board = view ? view->board() : nullptr;
    TemplateCatalogProvider* templates = TemplateCatalogProvider::instance();
    if (!board || !templates || !templates->available())
        return;
    Prompts& prompts = Prompts::instance();
    const QString base = QFileInfo(board->filePath()).completeBaseName();
    TemplateSaveAnswers answers;
    if (!templates->askToSave(this, base.isEmpty() ? tr("My Template") : base, board, &answers))
        return;
    const QString path = answers.path;
    if (QFileInfo::exists(path) &&
        prompts.box(Prompts::Kind::Question, this, tr("Save as Template"),
                    tr("A template called \"%1\" is already in %2.  Replace it?").arg(answers.name, answers.category),
                    {tr("Yes"), tr("No")}, -1, 1) != 0)
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        prompts.message(Prompts::Kind::Critical, this, 37, saveErrorArgs(folder), {tr("OK")});
        return;
    }
    // The conventions go onto a copy read back from the board's own record:
    // the user's board, its file, its mark and its reliefs stay as they are
    // whatever happens below.
    board->cancelTasks();
    QString error;
    std::unique_ptr<Board> copy(ProjectFile::copy(*board, &error));
    if (!copy) {
        prompts.message(Prompts::Kind::Critical, this, 37,
                        saveErrorArgs(path, error.isEmpty() ? tr("unknown internal error") : error), {tr("OK")});
        return;
    }
    if (answers.lockStructure)
        templates->applyLockConvention(copy.get());
    const double factor = 0.15;
    const int shrunk = templates->shrinkPatterns(copy.get(), factor);
    qDebug("Save as Template: stored %d relief(s) at %.2fx the drawn size", shrunk, factor);
    if (!writeProjectFile(copy.get(), path))
        return;

    TemplateRecord record;
    record.path = path;
    record.name = answers.name;
    record.category = answers.category;
    record.description = answers.description;
    record.bits = answers.bits;
    record.machineTarget = board->machineTargetName();
    if (const int upi = board->unitsPerInch(); upi > 0) {
        record.length = board->faceWidthUnits(0) / double(upi);
        record.width = board->faceHeightUnits(0) / double(upi);
        record.thickness = board->faceDepthUnits(0) / double(upi);
    }
    const QImage picture = boardPicture(view, QSize(640, 480));
    if (picture.isNull())
        qDebug("Save as Template: the board view did not render -- no thumbnail");
    if (answers.estimateCarveTime) {
        int seconds[4] = {-1, -1, -1, -1};
        m_compiling->estimateCarveTimes(copy.get(), seconds);
        for (int i = 0; i < 4; ++i)
            record.carveSeconds[size_t(i)] = seconds[i];
    }
    if (!templates->save(record, picture.isNull() ? nullptr : &picture)) {
        prompts.message(Prompts::Kind::Critical, this, 37, saveErrorArgs(path), {tr("OK")});
        return;
    }
    setStatus(tr("Saved template \"%1\" in %2.").arg(answers.name, answers.category));
}

void MainForm::dumpConstraints()
{
    Prompts& prompts = Prompts::instance();
    QString path = prompts.saveFileName(this, tr("Save Constraints"), QString(), tr("Constraints (*.mcn)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".mcn");
    if (QFileInfo::exists(path) &&
        prompts.message(Prompts::Kind::Warning, this, 40, MessageCatalogue::joinArgs({path}),
                        {tr("Replace"), tr("Cancel")}, 1, 1) != 0)
        return;
    QByteArray bytes;
    QString error;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        if (!Constraint::saveAll(&fio, false) || !fio.errorText.isEmpty())
            error = fio.errorText.isEmpty() ? tr("unknown internal error") : fio.errorText;
        if (!fio.close() && error.isEmpty())
            error = fio.errorText.isEmpty() ? tr("unknown internal error") : fio.errorText;
    }
    // Written beside the target and put in its place whole.
    if (error.isEmpty()) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = file.errorString().isEmpty() ? tr("unknown internal error") : file.errorString();
    }
    if (!error.isEmpty())
        prompts.message(Prompts::Kind::Critical, this, 37, saveErrorArgs(path, error), {tr("OK")});
}
