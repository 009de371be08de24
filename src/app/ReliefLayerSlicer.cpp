// The one slicer a board cuts its reliefs with: the generators' layer slicer
// behind the board's slicer interface.
#include "app/ReliefLayerSlicer.h"

#include "board/BoardLayerSlicer.h"
#include "generators/LayerSlicer.h"

namespace {

class GeneratorSlicer : public BoardLayerSlicer {
public:
    QList<LayerSlice> slice(const Pattern& relief, const LayerSliceSpec& spec, int x, int y,
                            QString* error) override
    {
        return LayerSlicer::slice(relief, spec, x, y, error);
    }
    void free(QList<LayerSlice>& slices) override { LayerSlicer::free(slices); }
};

} // namespace

void ReliefLayerSlicer::install()
{
    static GeneratorSlicer slicer;
    BoardLayerSlicer::setInstance(&slicer);
}
