// Laser layers: the cut carving of one layer outline and the layer wizard.
#include "editor/BoardEditor.h"
#include "editor/CommandDialogs.h"
#include "editor/LayerSliceDialogs.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "carving/LaserMaterial.h"
#include "geometry/Path.h"

#include <cmath>

namespace {
LaserSliceDialog* s_sliceDialog = nullptr;
LayerSliceWizard* s_wizard = nullptr;
} // namespace

LaserSliceDialog::~LaserSliceDialog()
{
    if (s_sliceDialog == this)
        s_sliceDialog = nullptr;
}

LaserSliceDialog* LaserSliceDialog::instance()
{
    return s_sliceDialog;
}

void LaserSliceDialog::setInstance(LaserSliceDialog* dialog)
{
    s_sliceDialog = dialog;
}

LayerSliceWizard::~LayerSliceWizard()
{
    if (s_wizard == this)
        s_wizard = nullptr;
}

LayerSliceWizard* LayerSliceWizard::instance()
{
    return s_wizard;
}

void LayerSliceWizard::setInstance(LayerSliceWizard* wizard)
{
    s_wizard = wizard;
}

Carving* BoardEditor::makeCutCarving(Board* board, int face, const Path* path, Bit* bit)
{
    if (!board || !path)
        return nullptr;
    auto* c = new Carving(board, face, path, path->minX(), path->minY(), path->maxX() - path->minX(),
                          path->maxY() - path->minY());
    if (c->setCutOut(true) && c->currentCut) {
        Cut* cut = c->currentCut;
        cut->setFullDepth(true);
        if (bit)
            cut->setCutBit(bit);
        const LaserMaterial& material = board->laserMaterial();
        if (!material.name.isEmpty() && material.cutPasses > 0) {
            // The board's thickness shared evenly over the passes.
            const double u = board->unitsPerInch();
            const double perPass = double(board->faceDepthUnits(0)) / u / material.cutPasses * u;
            cut->setCutMaxPassDepth(Dim(std::trunc(perPass)));
        }
    }
    c->setSelected(false, false);
    return c;
}

bool BoardEditor::runLayerSlicer()
{
    Board* reference = selBoard && selBoard->numSelected() > 0 ? selBoard : board();
    if (!reference)
        return false;
    LayerSliceWizard* wizard = LayerSliceWizard::instance();
    if (!wizard || !wizard->run(this, reference))
        return false;
    if (wizard->createBoards() > 0)
        return true;
    CommandDialogs::instance()->message(this, CommandDialogs::Warning, QStringLiteral("Layer Slicer"),
                                        QStringLiteral("No parts were placed, so no boards were created."));
    return false;
}
