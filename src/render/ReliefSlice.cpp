// Relief slicing: the carvings' relief rendered alone at full resolution, the
// part of the face it owns made into a relief pattern, and that pattern cut
// into sheet layers by the installed layer slicer.
#include "render/BoardRenderer.h"
#include "render/SoloRelief.h"

#include "board/Board.h"
#include "board/BoardLayerSlicer.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>

namespace {

QString boardText(const char* text)
{
    return QCoreApplication::translate("Board", text);
}

void freeSlices(QList<LayerSlice>& slices)
{
    if (BoardLayerSlicer* slicer = BoardLayerSlicer::instance())
        slicer->free(slices);
    else
        freeLayerSlices(slices);
}

} // namespace

bool BoardRenderer::sliceRelief(Board* board, const QList<Carving*>& carvings, const LayerSliceSpec& spec,
                                QList<LayerSlice>& slices, double* height, QString& error)
{
    freeSlices(slices);
    if (height)
        *height = 0;
    if (!board || carvings.isEmpty() || !carvings.first()) {
        error = boardText("Select a carving to slice into layers.");
        return false;
    }
    if (!(spec.thickness > 0)) {
        error = boardText("Material thickness must be greater than zero.");
        return false;
    }

    SoloRelief solo(*board, carvings);
    if (!solo.rendered()) {
        qDebug("sliceRelief: the board cannot switch to full resolution -- nothing sliced");
        error = boardText("There is not enough memory to render the relief at full resolution.");
        return false;
    }
    const QRect box = solo.bounds([](float, quint16 owner) { return owner != 0; });
    if (box.isEmpty()) {
        error = boardText("The selection has no carved relief to slice.");
        return false;
    }
    const Pattern relief(board->faceSource(), solo.face(), box.x(), box.y(), box.width(), box.height(), false);
    // The relief is copied out: the board is put back and rendered before
    // the slicing.
    solo.close();
    if (height && relief.body)
        *height = relief.body->rise;

    BoardLayerSlicer* slicer = BoardLayerSlicer::instance();
    if (!slicer) {
        error = boardText("Slicing into layers is not available.");
        return false;
    }
    QString message;
    slices = slicer->slice(relief, spec, box.x(), box.y(), &message);
    if (slices.isEmpty()) {
        error = message.isEmpty() ? boardText("Slicing produced no layers.") : message;
        return false;
    }
    error.clear();
    return true;
}
