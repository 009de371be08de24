// Laser layers: slicing the selected relief into sheet layers laid out on
// the face, the cut carving of one layer outline and the layer wizard.
#include "editor/BoardEditor.h"
#include "editor/CommandDialogs.h"
#include "editor/LayerSliceDialogs.h"

#include "board/Board.h"
#include "board/BoardLayerSlicer.h"
#include "board/LayerSlice.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "core/Undo.h"
#include "geometry/Path.h"
#include "paths/ClipperUtils.h"

#include <QRectF>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {
// Plain pointers to the installed launchers; nothing here deletes through them, and both may be
// null.
LaserSliceDialogLauncher* s_sliceDialog = nullptr;
LayerSliceWizardLauncher* s_wizard = nullptr;

// Serves both as the threshold for the question in sliceToLayers and as the limit handed to the
// slicer, so the number the user is told is the one applied.
const int MaxLayers = 64;

QString sliceTitle()
{
    return QStringLiteral("Slice to Layers");
}

// Gives the slices back to the slicer that made them; the list is left
// empty, so releasing it again does nothing.
void releaseSlices(QList<LayerSlice>& slices)
{
    if (BoardLayerSlicer* slicer = BoardLayerSlicer::instance())
        slicer->free(slices);
    else
        freeLayerSlices(slices);
    slices.clear();
}

// A path carving over the path's bounds.
Carving* pathCarving(Board* board, int face, const Path* path)
{
    // The path remains the caller's: placeLayerStack deletes its outlines once the carvings exist,
    // and passes a local copy for the guides.
    return new Carving(board, face, path, path->minX(), path->minY(), path->maxX() - path->minX(),
                       path->maxY() - path->minY());
}

int nearest(double v)
{
    // Halves go upward for either sign: 2.5 gives 3 and -2.5 gives -2, where std::round would give
    // -3.
    return int(std::floor(v + 0.5));
}

} // namespace

LaserSliceDialogLauncher::~LaserSliceDialogLauncher()
{
    // Clears the pointer just when it still refers to this object, so destroying an old launcher
    // leaves a newer one installed.
    if (s_sliceDialog == this)
        s_sliceDialog = nullptr;
}

LaserSliceDialogLauncher* LaserSliceDialogLauncher::instance()
{
    return s_sliceDialog;
}

void LaserSliceDialogLauncher::setInstance(LaserSliceDialogLauncher* dialog)
{
    s_sliceDialog = dialog;
}

LayerSliceWizardLauncher::~LayerSliceWizardLauncher()
{
    // Same rule as for the slice dialog: a wizard installed later survives the end of this one.
    if (s_wizard == this)
        s_wizard = nullptr;
}

LayerSliceWizardLauncher* LayerSliceWizardLauncher::instance()
{
    return s_wizard;
}

void LayerSliceWizardLauncher::setInstance(LayerSliceWizardLauncher* wizard)
{
    s_wizard = wizard;
}

Carving* BoardEditor::makeCutCarving(Board* board, int face, const Path* path, Bit* bit)
{
    if (!board || !path)
        return nullptr;
    Carving* c = pathCarving(board, face, path);
    // If the carving can't become a cutout, or has no current cut, it is still returned, without
    // any cut settings.
    if (c->setCutOut(true) && c->currentCut) {
        Cut* cut = c->currentCut;
        cut->setFullDepth(true);
        if (bit)
            cut->setCutBit(bit);
        const LaserMaterial& material = board->laserMaterial();
        // The test on cutPasses also keeps the division below from dividing by zero. Without a
        // named material the cut keeps its own pass depth.
        if (!material.name.isEmpty() && material.cutPasses > 0) {
            // The board's thickness shared evenly over the passes.
            const double u = board->unitsPerInch();
            // The result is cut down to whole board units: 100 units over 3 passes give 33.
            const double perPass = double(board->faceDepthUnits(0)) / u / material.cutPasses * u;
            cut->setCutMaxPassDepth(Dim(std::trunc(perPass)));
        }
    }
    // New cut carvings start out deselected, so they don't join the selection they were made from.
    c->setSelected(false, false);
    return c;
}

bool BoardEditor::runLayerSlicer()
{
    // A board with selected carvings takes precedence over the one in view.
    Board* reference = selBoard && selBoard->numSelected() > 0 ? selBoard : board();
    if (!reference)
        return false;
    LayerSliceWizardLauncher* wizard = LayerSliceWizardLauncher::instance();
    if (!wizard || !wizard->run(this, reference))
        return false;
    // A finished wizard that placed nothing counts as a failure and is reported; a missing or
    // cancelled one returns false silently above.
    if (wizard->createBoards() > 0)
        return true;
    CommandDialogs::instance()->message(this, CommandDialogs::Warning, QStringLiteral("Layer Slicer"),
                                        QStringLiteral("No parts were placed, so no boards were created."));
    return false;
}

bool BoardEditor::sliceToLayers()
{
    if (!selBoard || selBoard->numSelected() == 0 || selFaceIndex < 0 || selFaceIndex >= Board::FaceCount)
        return false;
    Board* board = selBoard;
    const int face = selFaceIndex;
    CommandDialogs* dialogs = CommandDialogs::instance();

    QList<Carving*> carvings;
    CarvingNodeIterator it(board->rootList(face), CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        carvings.append(static_cast<Carving*>(n));
    if (carvings.isEmpty()) {
        dialogs->message(this, CommandDialogs::Warning, sliceTitle(),
                         QStringLiteral("Select a carving to slice into layers."));
        return false;
    }

    const double height = board->reliefHeight(carvings);
    // Written as a negation so that a NaN height is refused along with zero and negative ones.
    if (!(height > 0)) {
        dialogs->message(this, CommandDialogs::Warning, sliceTitle(),
                         QStringLiteral("The selection has no carved relief to slice into layers."));
        return false;
    }

    LaserSliceDialogLauncher* dialog = LaserSliceDialogLauncher::instance();
    if (!dialog)
        return false;
    const LaserMaterial& material = board->laserMaterial();
    LaserSliceValues values;
    // An unnamed material means none is set, and the dialog then gets a null pointer instead.
    if (!dialog->run(this, height, board->isMetric(), material.name.isEmpty() ? nullptr : &material, &values))
        return false;
    if (!(values.thickness > 0))
        return false;

    // A hair of tolerance: a relief of exactly 1 inch in 1/64-inch stock is
    // 64 layers, not 65 through rounding noise.
    const double layers = std::ceil(height / values.thickness - 1e-9);
    // Relief 2 high in stock 0.025 thick needs 80 layers, more than 64, so the user is asked
    // first. Refusing here leaves the board untouched.
    if (layers > MaxLayers) {
        // The count is capped before the cast, because a tiny thickness can give a double beyond
        // the range of qlonglong, and converting that is undefined.
        const QString text = QStringLiteral("That thickness gives %1 layers. Only the first %2 will be created.\n\n"
                                            "Continue?")
                                 .arg(qlonglong(std::min(layers, 1e15)))
                                 .arg(MaxLayers);
        if (!dialogs->message(this, CommandDialogs::Question, sliceTitle(), text))
            return false;
    }

    LayerSliceSpec spec;
    spec.thickness = values.thickness;
    spec.spacing = 0;
    spec.count = 0;
    spec.minPieceArea = values.smallestPiece;
    spec.combineDistance = 0;
    spec.maxLayers = MaxLayers;
    QList<LayerSlice> slices;
    QString error;
    double sliced = 0;
    if (!board->sliceRelief(carvings, spec, slices, &sliced, error)) {
        // A failed run may already have put slices in the list, so they are released on this path
        // too.
        releaseSlices(slices);
        dialogs->message(this, CommandDialogs::Warning, sliceTitle(), error);
        return false;
    }

    Dim x, y, w, h;
    // The extent of the source carvings is measured before they may be hidden; it decides where
    // the first row of layers begins.
    Carving::dimensions(carvings, &x, &y, &w, &h);

    // The checkpoint comes after the last way out and before the first change to the board, so a
    // cancelled or failed run adds no undo step.
    if (Undo* history = board->undoHistory())
        history->checkPoint(sliceTitle());
    // Hidden within the step, so that its undo shows the sliced relief again.
    if (values.hideSource)
        for (Carving* c : carvings)
            c->hide(true, true);
    placeLayerStack(board, face, slices, values.kerf, values.gap, values.guides, QRectF(x, y, w, h));
    // Needed for the early return of placeLayerStack, which leaves the slices unreleased; after a
    // full run the list is already empty.
    releaseSlices(slices);
    return true;
}

int BoardEditor::placeLayerStack(Board* board, int face, QList<LayerSlice>& slices, double kerf, double gap,
                                 bool guides, const QRectF& extent)
{
    if (!board || slices.isEmpty() || face < 0 || face >= Board::FaceCount)
        return 0;
    const double u = board->unitsPerInch();
    const int count = int(slices.size());
    int pieces = 0;

    // Each slice's outlines, taken over and grown by half the kerf.
    QVector<QList<Path*>> layers(count);
    for (int i = 0; i < count; ++i) {
        QList<Path*> paths;
        // The swap takes ownership of the outlines and leaves the slice's list empty, so
        // releaseSlices won't free them a second time. They are deleted near the end of this
        // method.
        paths.swap(slices[i].paths);
        pieces += slices[i].pieces;
        if (kerf > 0 && !paths.isEmpty()) {
            // The cut removes half the kerf on each side of its line, so the outline grows by that
            // half to keep the piece at size. A kerf of 0.01 inch at 128 units per inch gives 0.64
            // units. If the offset yields nothing, the original outlines are kept.
            QList<Path*> grown = ClipperUtils::pathsOffset(paths, kerf * 0.5 * u, 1);
            if (!grown.isEmpty()) {
                qDeleteAll(paths);
                paths = grown;
            }
        }
        layers[i] = paths;
    }

    // Rows left to right from one gap below the sliced relief.
    const double g = gap * u;
    double cursorX = g;
    // An extent without width and height means there is no relief to stay clear of, and the rows
    // start one gap from the top.
    double cursorY = extent.width() == 0 && extent.height() == 0 ? g : extent.y() + extent.height() + g;
    double rowHeight = 0;
    const double faceWidth = board->faceWidthUnits(face);
    const double faceHeight = board->faceHeightUnits(face);
    bool fits = true;
    Bit* bit = Board::cuttingBit();
    QVector<int> dx(count, 0), dy(count, 0);
    for (int i = 0; i < count; ++i) {
        const QList<Path*>& paths = layers[i];
        if (paths.isEmpty())
            continue;
        double minX = paths.first()->minX(), minY = paths.first()->minY();
        double maxX = paths.first()->maxX(), maxY = paths.first()->maxY();
        for (const Path* p : paths) {
            minX = std::min(minX, p->minX());
            minY = std::min(minY, p->minY());
            maxX = std::max(maxX, p->maxX());
            maxY = std::max(maxY, p->maxY());
        }
        const double w = maxX - minX, hgt = maxY - minY;
        // With a face 1000 wide, a gap of 10 and layers 400 wide, two layers start at 10 and 420;
        // the third would end at 1230, so it opens a new row at 10. The test cursorX > g keeps a
        // layer too wide for the face from leaving an empty row before it.
        if (cursorX > g && cursorX + w > faceWidth) {
            cursorY += rowHeight + g;
            rowHeight = 0;
            cursorX = g;
        }
        if (cursorY + hgt > faceHeight)
            fits = false;
        // The shift is rounded to whole units and stored, since the guides below need exactly the
        // shift that was applied.
        dx[i] = nearest(cursorX - minX);
        dy[i] = nearest(cursorY - minY);
        for (Path* p : paths) {
            // Moves the outline in place, so from here on layers[i] holds placed positions, which
            // the guide offsets count on.
            p->offset(dx[i], dy[i], 0);
            makeCutCarving(board, face, p, bit);
        }
        cursorX += w + g;
        // The tallest layer of a row sets how far down the next row begins.
        rowHeight = std::max(rowHeight, hgt);
    }

    // Glue-up guides: on each layer, the outline of the layer that sits on it.
    if (guides && count >= 2) {
        for (int j = 0; j + 1 < count; ++j) {
            if (layers[j].isEmpty() || layers[j + 1].isEmpty())
                continue;
            // The upper layer's outlines already carry its own shift, so taking that off and
            // adding the lower layer's restores how the two lie in the relief. With shifts of 420
            // and 10, gx is -410 and the net shift is 10.
            const int gx = nearest(dx[j] - dx[j + 1]), gy = nearest(dy[j] - dy[j + 1]);
            for (const Path* p : layers[j + 1]) {
                Path copy(*p);
                copy.offset(gx, gy, 0);
                // A guide is a plain path carving: it doesn't go through makeCutCarving, so it
                // isn't made a cutout here.
                Carving* guide = pathCarving(board, face, &copy);
                guide->setSelected(false, false);
            }
        }
    }

    // The carvings and guides are finished, so the outlines taken from the slices, or their grown
    // replacements, can go.
    for (QList<Path*>& paths : layers)
        qDeleteAll(paths);
    releaseSlices(slices);
    board->renderInBackground(true);
    update(false);

    // At most one message appears, and not fitting outranks split layers. Five layers in seven
    // pieces that do fit get the second message.
    if (!fits)
        CommandDialogs::instance()->message(
            this, CommandDialogs::Warning, sliceTitle(),
            QStringLiteral("%1 layers were created, but they do not all fit on this board. Enlarge the board or "
                           "move the layers that hang off the edge.")
                .arg(count));
    else if (pieces > count)
        CommandDialogs::instance()->message(
            this, CommandDialogs::Information, sliceTitle(),
            QStringLiteral("%1 layers created, %2 pieces in all - some layers are split into separate islands "
                           "that have to be placed individually. Raise the smallest-piece setting to merge or "
                           "drop the small ones.")
                .arg(count)
                .arg(pieces));
    // Counts the slices received, including any that had no outlines and so placed nothing.
    return count;
}
