// The board's puff dialog entry and the editor's puff surfaces.
#include "shapes/dialogs/PuffRoutes.h"

#include "board/Board.h"
#include "board/BoardEditorLauncher.h"
#include "carving/Carving.h"
#include "editor/PuffSurfaces.h"
#include "shapes/PuffSurface.h"
#include "shapes/dialogs/PuffDialog.h"

#include <QApplication>
#include <QPointer>

namespace {

// The editor's text shapes: 1 Beveled gives the Bevel profile, 2 Rounded the
// Curve; the dialog's other profiles (Flat, Bubble) are kind 3.
class PuffTextSurfaces : public PuffSurfaces {
public:
    int puffKind(const Surface* surface) const override
    {
        const auto* puff = dynamic_cast<const PuffSurface*>(surface);
        if (!puff)
            return 0;
        if (puff->mode == PuffSurface::Bevel)
            return 1;
        if (puff->mode == PuffSurface::Curve)
            return 2;
        return 3;
    }

    TykPtr<Surface> preparePuff(const Surface* current, Carving* carving, int kind) override
    {
        if (kind != 1 && kind != 2)
            return {};
        const auto* own = dynamic_cast<const PuffSurface*>(current);
        // The carving's puff keeps its height and angle unless it is a
        // Bubble, whose smooth map the other profiles cannot use. A copy: the
        // carving's own surface stays as its undo step holds it.
        auto* s = own && own->mode != PuffSurface::Bubble ? new PuffSurface(*own) : new PuffSurface();
        s->mode = kind == 1 ? PuffSurface::Bevel : PuffSurface::Curve;
        s->setRegion(carving ? carving->surfaceCarving() : nullptr, true);
        return TykPtr<Surface>(s);
    }

    double height(const Surface* surface) const override
    {
        const auto* puff = dynamic_cast<const PuffSurface*>(surface);
        return puff ? double(puff->height) : 0.0;
    }
};

bool runPuffDialog(Board* board, const TykPtr<Surface>& seed, BoardEditorLauncher::PuffAnswer* answer)
{
    QPointer<PuffDialog> dialog =
        new PuffDialog(QApplication::activeWindow(), board && board->isMetric(), "Puffing", true);
    dialog->setSurface(TykPtrToConst<Surface>(seed));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return false;
    const int id = dialog->checkedId();
    const double angle = dialog->angleRadians();
    const float height = dialog->heightInches();
    delete dialog;
    if (!accepted)
        return false;
    answer->choice = id;
    // One new surface for each carving: never the carving's own object.
    answer->surfaceFor = [id, angle, height](Carving* c) { return PuffDialog::makeSurface(c, id, angle, height); };
    answer->heightFor = [height](Carving*) { return double(height); };
    return true;
}

} // namespace

namespace PuffRoutes {

void install()
{
    static PuffTextSurfaces puffs;
    PuffSurfaces::setInstance(&puffs);
    BoardEditorLauncher::puffDialog = &runPuffDialog;
}

} // namespace PuffRoutes
