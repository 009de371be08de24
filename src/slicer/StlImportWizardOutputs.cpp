// The slicing wizard's results: the pieces written as STL files, as relief
// pattern files or into a category of the user's own pattern library, the
// save location with its check, and the slicing workspace (".sws") that keeps
// the whole slicing for later.
#include "slicer/StlImportWizard.h"

#include "core/Fio.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "library/dialogs/CategoryBrowserDialog.h"
#include "mesh/StlShape.h"
#include "mesh/dialogs/MeshProgressDialog.h"
#include "mesh/dialogs/STLWin.h"
#include "patterns/Pattern.h"
#include "slicer/SliceController.h"
#include "slicer/SliceWorkspace.h"
#include "slicer/StlCheckListItem.h"
#include "slicer/StlSliceItem.h"
#include "slicer/StlUndoStack.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

constexpr int MsgSaveError = 37;  // "Save Error: %1"
constexpr int MsgFileExists = 40; // "%1 already exists.  Do you want to replace it?"

// Asks before files are replaced: "Yes" and "All" write ("All" asks no
// more), "No" stops the writing.
class ReplaceQuestion {
public:
    explicit ReplaceQuestion(QWidget* parent) : m_parent(parent) {}
    // The answer is the index of the button in the list: 0 writes this file, 1 stops, 2 writes and
    // sets m_all. A path that does not exist is passed without a question. The memory of "All"
    // lasts as long as this object, and each save function makes its own, so it covers one run of
    // writing.
    bool mayWrite(const QString& path)
    {
        if (m_all || !QFileInfo::exists(path))
            return true;
        const int answer = Prompts::instance().message(
            Prompts::Kind::Question, m_parent, MsgFileExists, path,
            {QObject::tr("Yes"), QObject::tr("No"), QObject::tr("All")});
        if (answer == 1)
            return false;
        m_all = answer == 2;
        return true;
    }

private:
    QWidget* m_parent;
    bool m_all = false;
};

// One level of a missing folder is made; false when it is not there after.
bool makeFolder(const QString& folder)
{
    // An existing folder needs nothing. mkdir makes only the last level, so "/a/b" fails while
    // "/a" is missing. An empty path also ends as false, because it names no folder in either
    // check.
    if (QFileInfo(folder).isDir())
        return true;
    QDir dir(folder);
    return dir.mkdir(dir.absolutePath()) && QFileInfo(folder).isDir();
}

void saveError(QWidget* parent, const QString& what)
{
    Prompts::instance().message(Prompts::Kind::Critical, parent, MsgSaveError, what, {QObject::tr("OK")});
}

// Packs the two flags that the workspace keeps per item: bit 1 for drag, bit 2 for drop, so an
// item with both gives 3. buildNode unpacks the same bits, and the two must change together.
quint16 itemFlags(const QTreeWidgetItem* item)
{
    return quint16((item->flags() & Qt::ItemIsDragEnabled ? 1 : 0) |
                   (item->flags() & Qt::ItemIsDropEnabled ? 2 : 0));
}

// The piece and its children as stored values; the meshes share their facets.
SliceWorkspaceNode nodeOf(const StlSliceItem* item)
{
    SliceWorkspaceNode node;
    // The node owns its own StlSliceData, made by copy construction, so the tree item keeps its
    // data and stays usable while the workspace is written.
    node.data = std::make_unique<StlSliceData>(*item->data);
    node.itemFlags = itemFlags(item);
    // Children are taken depth first in tree order, which is the order buildNode puts them back
    // in. Items of another type are left out with everything below them.
    for (int i = 0; i < item->childCount(); ++i)
        if (auto* child = dynamic_cast<const StlSliceItem*>(item->child(i)))
            node.children.push_back(nodeOf(child));
    return node;
}

// Builds the tree items of a stored node under `parent` (the root without one).
StlSliceItem* buildNode(QTreeWidget* tree, StlSliceItem* parent, SliceWorkspaceNode& node)
{
    // release() leaves node.data null, so a node can be turned into an item only once. The item
    // has to exist before the loop below, as the children are created with it as their parent.
    auto* item = parent ? new StlSliceItem(parent, node.data.release())
                        : new StlSliceItem(tree, node.data.release());
    // Both bits are cleared first, so the stored value alone decides them, whatever the
    // constructor set. The other flags stay as constructed. A stored 2 gives an item that accepts
    // drops but cannot be dragged.
    Qt::ItemFlags flags = item->flags() & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    if (node.itemFlags & 1)
        flags |= Qt::ItemIsDragEnabled;
    if (node.itemFlags & 2)
        flags |= Qt::ItemIsDropEnabled;
    item->setFlags(flags);
    for (SliceWorkspaceNode& child : node.children)
        buildNode(tree, item, child);
    return item;
}

} // namespace

// Shows by colour whether the save location can be used, and enables the Finish button to match.
// Plain means the folder is there, yellow that it can be made, red that it cannot be used or that
// no kind of output is chosen.
void StlImportWizard::on_catLineEdit_editingFinished()
{
    QAbstractButton* finish = button(QWizard::FinishButton);
    const auto mark = [this, finish](const char* sheet, bool ok) {
        ui.catLineEdit->setStyleSheet(QString::fromLatin1(sheet));
        if (finish)
            finish->setEnabled(ok);
    };
    // The library folder is created with all its levels by saveToFavorites, so there is nothing to
    // check here.
    if (ui.favoritesRadioButton->isChecked())
        return mark("", true);
    const QString text = ui.catLineEdit->text();
    const bool modeChosen = ui.stlFileRadioButton->isChecked() || ui.patternRadioButton->isChecked();
    if (modeChosen && !text.isEmpty() && QFileInfo(text).isDir())
        return mark("", true);
    // Only the direct parent is looked at, because makeFolder makes a single level. With "/a"
    // present, "/a/b" turns yellow and can be finished, while "/a/b/c" without "/a/b" turns red.
    QDir above(text);
    if (modeChosen && !text.isEmpty() && above.cdUp() && above.exists())
        return mark("background: solid yellow; border: none;", true);
    mark("background: solid red; border: none;", false);
}

void StlImportWizard::setSaveDir()
{
    // In this mode the field holds a category path, not a folder on disk. Its last part selects
    // the category the browser opens with: "Signs\Old" becomes "Signs/Old" and gives "Old".
    if (ui.favoritesRadioButton->isChecked()) {
        QString text = ui.catLineEdit->text();
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
        CategoryBrowserDialog browser(nullptr, "categoryBrowser", true);
        browser.setCat(text.section(QLatin1Char('/'), -1, -1));
        if (Prompts::instance().dialog(&browser, QStringLiteral("categoryBrowser")) == QDialog::Accepted)
            ui.catLineEdit->setText(browser.getCatPath());
        return;
    }
    if (!ui.stlFileRadioButton->isChecked() && !ui.patternRadioButton->isChecked())
        return;
    TykSettings settings(QStringLiteral("Board Editor"));
    const QString start =
        settings.getLastDir(ui.stlFileRadioButton->isChecked() ? TykSettings::Model : TykSettings::Pattern);
    const QString folder = Prompts::instance().existingDirectory(this, tr("Directory for save"), start);
    if (!folder.isEmpty())
        ui.catLineEdit->setText(folder + QLatin1Char('/'));
    // setText does not emit editingFinished, so the check is called by hand. It also runs when the
    // folder dialog was cancelled, and then rates the text that was already there.
    on_catLineEdit_editingFinished();
}

QString StlImportWizard::initCatName()
{
    // Takes the part after the last slash, up to its first dot: "parts/gear.v2.stl" gives "gear".
    const QString name = model.name.section(QLatin1Char('/'), -1, -1).section(QLatin1Char('.'), 0, 0);
    // The browser is never shown here; it only works out the path that belongs to the name. If
    // that path does not contain the name, the name is added as a further level. An empty name
    // counts as contained, so nothing is added.
    CategoryBrowserDialog browser(nullptr, "categoryBrowser", true);
    browser.setCat(name);
    QString path = browser.getCatPath();
    if (!path.contains(name))
        path += QLatin1Char('/') + name;
    ui.catLineEdit->setText(path);
    return path;
}

// The wizard closes only when the chosen save function returns true. After a failure, a "No" to
// replacing a file, or with no output chosen, it stays open with its state intact.
void StlImportWizard::accept()
{
    if (mode == Dragster) {
        _acceptDragster();
        return;
    }
    bool done = false;
    if (ui.favoritesRadioButton->isChecked())
        done = saveToFavorites();
    else if (ui.stlFileRadioButton->isChecked())
        done = saveStlSlices(ui.catLineEdit->text());
    else if (ui.patternRadioButton->isChecked())
        done = savePatterns(ui.catLineEdit->text());
    if (done)
        QDialog::accept();
}

// Makes one relief pattern per piece before anything is written. `refused` may be null; otherwise
// it collects the names of pieces that gave no usable relief. A cancel empties both lists, which
// the caller sees as the same result as having no pieces.
QList<Pattern> StlImportWizard::genPats(QStringList* refused)
{
    const QList<StlShape> pieces = regenerateSliceList();
    QList<Pattern> patterns;
    // The maximum is at least 1, since a range of 0 to 0 would make Qt show a busy indicator
    // instead of progress.
    QProgressDialog progress(tr("Creating Patterns"), tr("Cancel"), 0, std::max(1, facetCount(pieces)), this);
    _showProgress(progress);
    MeshProgressDialog steps(&progress);
    const double f = getConversionFactor(QStringLiteral("inches"), designUnits);
    const bool fullDepth = ui.fullDepthPushButton->isChecked();
    for (const StlShape& piece : pieces) {
        StlShape copy(piece);
        Pattern pattern = copy.makePattern(StlShape::TopFace, 128, f, true, &steps, true, fullDepth);
        pattern.name = piece.name;
        // A relief needs a body and at least 2 x 2 points; a result of 1 x 128 counts as empty.
        const bool empty = !pattern.body || pattern.width() < 2 || pattern.height() < 2;
        qDebug("STL import: makePattern \"%s\" from %d facet(s), cf=%.4f fullDepth=%d -> %d x %d%s",
               qPrintable(piece.name), int(piece.facets.size()), f, int(fullDepth), pattern.width(),
               pattern.height(), empty ? "   *** EMPTY ***" : "");
        // Tested before `empty`: if the cancel came during the last piece and left it empty, the
        // `continue` below would skip this test and the piece would be reported as refused.
        if (progress.wasCanceled()) {
            patterns.clear();
            if (refused)
                refused->clear();
            break;
        }
        // A refused relief (flat, degenerate or too large) is no pattern: it
        // is named to the user instead of written empty.
        if (empty) {
            if (refused)
                *refused << piece.name;
            continue;
        }
        patterns.append(pattern);
    }
    return patterns;
}

// Checks the folder, makes all patterns, then writes them, so a cancel while they are being made
// leaves no pattern file behind. A "No" or a write error stops the loop with false; files written
// before it stay on disk.
bool StlImportWizard::savePatterns(const QString& folder)
{
    if (!makeFolder(folder)) {
        saveError(this, folder);
        return false;
    }
    QStringList refused;
    const QList<Pattern> patterns = genPats(&refused);
    // Nothing made and nothing refused means there were no pieces or the user cancelled. With
    // refusals the code goes on, so that they are named to the user.
    if (patterns.isEmpty() && refused.isEmpty())
        return confirmExit();
    const auto tellRefused = [this, &refused] {
        if (!refused.isEmpty())
            Prompts::instance().box(
                Prompts::Kind::Warning, this, tr("Pieces Not Written"),
                tr("These pieces could not be made into patterns (flat, empty or too large for a relief) and "
                   "were not written:\n\n%1")
                    .arg(refused.join(QLatin1Char('\n'))),
                {tr("OK")});
    };
    ReplaceQuestion replace(this);
    const QDir dir(folder);
    for (const Pattern& pattern : patterns) {
        const QString path = dir.filePath(safePieceName(pattern.name) + QStringLiteral(".ptn"));
        if (!replace.mayWrite(path))
            return false;
        if (!pattern.save(path)) {
            saveError(this, path);
            return false;
        }
    }
    tellRefused();
    // When every piece was refused, the user has just been told so. False keeps the wizard open
    // for another choice.
    if (patterns.isEmpty())
        return false;
    TykSettings settings(QStringLiteral("Board Editor"));
    settings.setLastFile(QFileInfo(folder), TykSettings::Pattern);
    return true;
}

bool StlImportWizard::saveToFavorites()
{
    QString text = ui.catLineEdit->text();
    // The slashes are unified before the prefix is removed, because the pattern below knows only
    // "/". Removing "My Patterns" keeps the library's own name from becoming a folder inside it.
    // "\My Patterns\Signs\a:b" ends as "Signs/a_b" below the library folder.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text.remove(QRegularExpression(QStringLiteral("^[/]*My Patterns[/]*"),
                                   QRegularExpression::CaseInsensitiveOption));
    QString path = TykSettings::myPatternsDir();
    for (QString part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // These characters are not allowed in Windows file names. Replacing them happens per part,
        // after the split, so the separators between levels are kept.
        for (QChar& c : part)
            if (QStringLiteral("\\/:*?\"<>|").contains(c))
                c = u'_';
        part = part.trimmed();
        // "." and ".." would climb out of the library.
        if (!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String(".."))
            path += QLatin1Char('/') + part;
    }
    // Makes all missing levels, which makeFolder would not do. The result is not tested here
    // because savePatterns checks the folder again and reports the error. An empty text leaves the
    // library folder itself as the target.
    QDir().mkpath(path);
    return savePatterns(path);
}

// Writes the checked entries of the export list, one file per piece. The list holds pointers to
// the tree's own meshes, not copies, so the pieces must not be deleted or replaced until the loop
// ends.
bool StlImportWizard::saveStlSlices(const QString& folder)
{
    finishTimer();
    if (!makeFolder(folder)) {
        saveError(this, folder);
        return false;
    }
    QList<const StlShape*> pieces;
    int facets = 0;
    QTreeWidget* list = ui.exportListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        auto* entry = dynamic_cast<StlCheckListItem*>(list->topLevelItem(i));
        if (entry && entry->checkState(0) == Qt::Checked && entry->sliceItem && entry->sliceItem->data->shape) {
            pieces << entry->sliceItem->data->shape;
            facets += int(entry->sliceItem->data->shape->facets.size());
        }
    }
    if (pieces.isEmpty())
        return confirmExit();
    QProgressDialog progress(tr("Saveing Stl Slices"), tr("Cancel"), 0, std::max(1, facets), this);
    _showProgress(progress);
    MeshProgressDialog steps(&progress);
    ReplaceQuestion replace(this);
    const QDir dir(folder);
    for (const StlShape* piece : pieces) {
        const QString path = dir.filePath(safePieceName(piece->name) + QStringLiteral(".stl"));
        if (!replace.mayWrite(path))
            return false;
        // Written whole or not at all: a cancel leaves no part of this file.
        const bool written = piece->saveBinary(path, &steps);
        // Tested before `written`, so a file given up because of the cancel is not reported as a
        // save error. Unlike in genPats, the work done so far is kept and the result is true,
        // which lets accept close the wizard.
        if (progress.wasCanceled())
            return true; // finished with the files written so far
        if (!written) {
            saveError(this, path);
            return false;
        }
    }
    TykSettings settings(QStringLiteral("Board Editor"));
    settings.setLastFile(QFileInfo(folder), TykSettings::Model);
    return true;
}

// Saves a single piece, depending on the page: the current slice on the adjust page, the current
// export entry's piece on the confirm page. On other pages, or without a piece, it does nothing.
void StlImportWizard::saveShape()
{
    const StlShape* mesh = nullptr;
    if (currentId() == AdjustPage && currentSlice)
        mesh = currentSlice->data->shape;
    else if (currentId() == ConfirmImportPage && currentExportItem && currentExportItem->sliceItem)
        mesh = currentExportItem->sliceItem->data->shape;
    if (!mesh)
        return;
    TykSettings settings(QStringLiteral("Board Editor"));
    const QString proposed =
        QDir(settings.getLastDir(TykSettings::Model)).filePath(safePieceName(mesh->name) + QStringLiteral(".stl"));
    const QString path = Prompts::instance().saveFileName(this, tr("Save Slice as STL"), proposed,
                                                          tr("StereoLithography (*.stl)"));
    if (path.isEmpty())
        return;
    if (!mesh->saveBinary(path, nullptr))
        saveError(this, path);
}

int StlImportWizard::workspaceFacetTotal()
{
    // Counts the model and the mesh of every tree item at any depth, since all of them go into the
    // workspace. A model of 1000 facets with a root of 1000 and children of 600 and 500 gives
    // 3100. save() uses the same count as its progress range.
    qsizetype total = model.facets.size();
    for (QTreeWidgetItemIterator it(ui.stlDragListView); *it; ++it)
        if (auto* item = dynamic_cast<StlSliceItem*>(*it); item && item->data->shape)
            total += item->data->shape->facets.size();
    return int(total);
}

// Gathers the wizard's state into a SliceWorkspace, serialises it to memory and then writes it
// out. The three results let the caller tell a cancel, which needs no message, from a failure.
StlImportWizard::WorkspaceWrite StlImportWizard::writeWorkspace(const QString& path, MeshProgress* progress)
{
    SliceWorkspace head;
    head.facetTotal = workspaceFacetTotal();
    head.modelName = model.name;
    head.scaleX = scaleX;
    head.scaleY = scaleY;
    head.scaleZ = scaleZ;
    head.aspect = aspectMode;
    head.conversionFactor = conversionFactor;
    head.outputUnits = outputUnits;
    head.designUnits = designUnits;
    head.sectionCounter = sectionCounter;
    head.sliceCounter = sliceCounter;
    head.defaultPlane = planeController->defaultDepth;
    head.model = model;
    auto* root = dynamic_cast<StlSliceItem*>(ui.stlDragListView->topLevelItem(0));
    head.hasRoot = root != nullptr;
    if (root)
        head.root = nodeOf(root);

    // The whole file is made in memory and replaces the old one only when
    // every byte reached the disk: a full disk keeps the last good workspace.
    QByteArray bytes;
    bool ok = false;
    {
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        ok = head.write(&fio, progress);
        fio.close();
    }
    // Asked before `ok`, so that a write that ended because of the cancel is not taken for a
    // failure. The file at `path` has not been touched yet.
    if (progress && progress->wasCanceled())
        return WorkspaceCancelled;
    if (!ok)
        return WorkspaceFailed;
    // Unbuffered: a short write shows here, not as a flush that commit ignores.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return WorkspaceFailed;
    qint64 at = 0;
    // A write may take only part of the bytes: if 6 of 10 are taken, the next pass starts at 6
    // with 4 left. A count of 0 is treated as an error too, otherwise the loop would never end.
    while (at < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + at, bytes.size() - at);
        if (n <= 0) {
            file.cancelWriting();
            return WorkspaceFailed;
        }
        at += n;
    }
    // QSaveFile writes to a temporary file, and commit() puts it in place of the old one. On the
    // earlier returns the old workspace remains as it was.
    return file.commit() ? WorkspaceWritten : WorkspaceFailed;
}

void StlImportWizard::save()
{
    TykSettings settings(QStringLiteral("Board Editor"));
    QString path = Prompts::instance().saveFileName(this, tr("Save STL Workspace"),
                                                    settings.getLastDir(TykSettings::Model),
                                                    tr("StereoLithography Work Space (*.sws);;"));
    if (path.isEmpty())
        return;
    // Only a name without a suffix gets one: "part" becomes "part.sws", while "part.v2" stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sws");
    const int total = workspaceFacetTotal();
    QProgressDialog progress(tr("Saving STL Workspace"), tr("Cancel"), 0, std::max(1, total), this);
    _showProgress(progress);
    MeshProgressDialog steps(&progress);
    if (writeWorkspace(path, &steps) == WorkspaceFailed)
        saveError(this, tr("File not saved"));
}

// Reads the whole workspace into `ws` first. Each `return false` comes before the first change to
// the wizard, so a failed load leaves the current slicing as it was. `progress` may be null.
bool StlImportWizard::load(const QString& path, QProgressDialog* progress)
{
    std::unique_ptr<MeshProgressDialog> steps(progress ? new MeshProgressDialog(progress) : nullptr);
    SliceWorkspace ws;
    {
        Fio fio;
        if (!fio.open(path, Fio::Read) || !ws.read(&fio, steps.get()))
            return false;
    }
    // A workspace without a root has no piece to show.
    if (!ws.hasRoot)
        return false;

    // The file was whole: only now does the wizard take it.
    finishTimer();
    // Clearing the lists deletes their items. currentExportItem is therefore reset at once, and
    // currentSlice points to a deleted item until the new root is assigned below; code added in
    // between must not use it.
    sliceHistory->clear();
    ui.exportListView->clear();
    currentExportItem = nullptr;
    ui.stlDragListView->clear();
    model = ws.model;
    model.name = ws.modelName;
    workingModel = model;
    // The file holds the model and the scale factors but no working model, so the scaling is
    // applied again to a fresh copy. Factors of 2, 2 and 1 double its x and y and leave z alone.
    TransformMatrix scaling;
    scaling.scaleFactory(ws.scaleX, ws.scaleY, ws.scaleZ);
    workingModel.transform(scaling);
    scaleX = ws.scaleX;
    scaleY = ws.scaleY;
    scaleZ = ws.scaleZ;
    conversionFactor = ws.conversionFactor;
    outputUnits = ws.outputUnits;
    designUnits = ws.designUnits;
    sectionCounter = ws.sectionCounter;
    sliceCounter = ws.sliceCounter;

    // Moves the piece data out of ws.root, which must not be used for the pieces afterwards.
    StlSliceItem* root = buildNode(ui.stlDragListView, nullptr, ws.root);
    root->setExpanded(true);
    currentSlice = root;

    for (QComboBox* combo : {ui.selectOutUnitsCombo, ui.selectInUnitsCombo}) {
        const QString& text = combo == ui.selectOutUnitsCombo ? ws.outputUnits : ws.designUnits;
        // findText gives -1 for a unit the combo does not list; the combo then keeps its present
        // entry.
        const int at = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            combo->setCurrentIndex(at);
    }
    // Matching texts keep the stored factor; a text no entry matched makes
    // this take the combos' units and their factor. The sliced state comes
    // after, so that this never asks to revert.
    sliced = false;
    unitsChanged();
    _applyUnits();
    // The state is derived, not stored: a root with children has been cut.
    sliced = root->childCount() > 0;
    // Builds the category from model.name, so it has to come after the model was taken over.
    initCatName();
    ui.xScaleEdit->setText(QString::number(scaleX, 'f', 3));
    ui.yScaleEdit->setText(QString::number(scaleY, 'f', 3));
    ui.zScaleEdit->setText(QString::number(scaleZ, 'f', 3));
    // The number comes from a file, so it is limited to the three modes before the cast: a stored
    // 7 becomes 2.
    setAspectRatio(AspectRatio(std::clamp(ws.aspect, 0, 2)));
    setupStl(true);
    planeController->setDefaultPlane(ws.defaultPlane);
    return true;
}
