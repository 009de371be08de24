// The board's vectorizing and relief slicing, handed to the renderer.
#include "board/Board.h"
#include "board/BoardLayerSlicer.h"
#include "board/BoardRenderService.h"

#include <QCoreApplication>

namespace {

bool unavailable(QList<LayerSlice>& slices, double* height, QString& error)
{
    freeLayerSlices(slices);
    if (height)
        *height = 0;
    error = QCoreApplication::translate("Board", "Slicing into layers is not available.");
    return false;
}
} // namespace

PathList BoardRenderService::vectorize(Board*, const QList<Carving*>&, bool)
{
    return PathList();
}

bool BoardRenderService::sliceRelief(Board*, const QList<Carving*>&, const LayerSliceSpec&, QList<LayerSlice>& slices,
                                     double* height, QString& error)
{
    return unavailable(slices, height, error);
}

PathList Board::vectorize(const QList<Carving*>& carvings, bool holes)
{
    if (carvings.isEmpty())
        return PathList();
    BoardRenderService* service = BoardRenderService::instance();
    return service ? service->vectorize(this, carvings, holes) : PathList();
}

bool Board::sliceRelief(const QList<Carving*>& carvings, const LayerSliceSpec& spec, QList<LayerSlice>& slices,
                        double* height, QString& error)
{
    if (BoardRenderService* service = BoardRenderService::instance())
        return service->sliceRelief(this, carvings, spec, slices, height, error);
    return unavailable(slices, height, error);
}

double Board::reliefHeight(const QList<Carving*>& carvings)
{
    // A sheet far thicker than any relief, capped at one layer: the relief
    // comes out as a single layer and only its height is wanted.
    LayerSliceSpec spec;
    spec.thickness = 1000000.0;
    spec.maxLayers = 1;
    QList<LayerSlice> slices;
    double height = 0;
    QString error;
    sliceRelief(carvings, spec, slices, &height, error);
    if (BoardLayerSlicer* slicer = BoardLayerSlicer::instance())
        slicer->free(slices);
    else
        freeLayerSlices(slices);
    return height;
}
