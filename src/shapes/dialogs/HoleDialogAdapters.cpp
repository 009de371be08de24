/*
 * Joins the drill, mortise and pocket dialogs to the interfaces the board's editor calls. Placing
 * goes through create, which wraps a dialog in a Placement that can be run repeatedly and read for
 * its values; editing runs a dialog on the stack, filled beforehand and read back only on
 * acceptance. Drill lengths are converted by displayScale on the way in and out, while mortise
 * values pass through unchanged. Everything becomes reachable once install has registered the
 * shared object and the pocket function.
 */
#include "shapes/dialogs/HoleDialogAdapters.h"

#include "board/Board.h"
#include "board/BoardEditorLauncher.h"
#include "carving/Carving.h"
#include "compiler/PocketRegionData.h"
#include "views/BoardTool.h"
#include "shapes/dialogs/HoleLimits.h"
#include "shapes/dialogs/MortiseDialog.h"
#include "shapes/dialogs/PocketRegionDialog.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

using HoleLimits::displayScale;

// ---- The window's drill dialog ----

MeasureDrillDialog::MeasureDrillDialog(Board* board, int face, QWidget* parent)
    : DrillDialog(board, face, parent), _measureBoard(board)
{
    setObjectName(QStringLiteral("DrillDialog"));
    setEditMode(true);
    // One drill carving keeps its kind: the window's edit writes back the
    // bit, diameter, depth and pass depth only.
    typeLabel->hide();
    typeComboBox->hide();
}

void MeasureDrillDialog::setCurrentBit(Bit* bit)
{
    // A null bit leaves the dialog's present choice in place.
    if (bit)
        DrillDialog::setCurrentBit(bit);
}

void MeasureDrillDialog::setDepth(double depth)
{
    // Setters divide by the scale and getters multiply by it, so the two must change together.
    // With a scale of 2, a depth of 1 is stored in the base dialog as 0.5 and read back as 1.
    DrillDialog::setDepth(depth / displayScale(_measureBoard));
}

void MeasureDrillDialog::setDiameter(double diameter)
{
    DrillDialog::setDiameter(diameter / displayScale(_measureBoard));
}

void MeasureDrillDialog::setPassDepth(double depth)
{
    DrillDialog::setPassDepth(depth / displayScale(_measureBoard));
}

double MeasureDrillDialog::depth() const
{
    return DrillDialog::depth() * displayScale(_measureBoard);
}

double MeasureDrillDialog::diameter() const
{
    return DrillDialog::diameter() * displayScale(_measureBoard);
}

double MeasureDrillDialog::passDepth() const
{
    return DrillDialog::passDepth() * displayScale(_measureBoard);
}

// ---- Placing ----

namespace {

// An armed placing dialog; the editor deletes it when the tool changes.
template <class Dialog> class Placement : public PlacementDialog {
public:
    Placement(Dialog* dialog, Board* board) : dialog(dialog), board(board) {}
    // The dialog also has a Qt parent that may delete it first. The guarded pointer is then null,
    // which makes this delete harmless and has exec return 0, the same as a rejected dialog.
    ~Placement() override { delete dialog.data(); }
    int exec() override { return dialog ? dialog->exec() : 0; }
    void close() override
    {
        if (dialog)
            dialog->close();
    }
    bool drillValues(DrillValues* values) const override;
    bool mortiseValues(MortiseValues* values) const override;

    QPointer<Dialog> dialog;
    Board* board = nullptr;
};

// Each dialog type answers for its own kind of values and returns false for the other, leaving the
// output untouched. These specializations must stand ahead of create, whose use of Placement would
// otherwise instantiate the general members.
template <> bool Placement<DrillDialog>::drillValues(DrillValues* values) const
{
    if (!dialog || !values)
        return false;
    ShapeHoleDialogs::readDrill(*dialog, board, values);
    return true;
}

template <> bool Placement<DrillDialog>::mortiseValues(MortiseValues*) const
{
    return false;
}

template <> bool Placement<MortiseDialog>::drillValues(DrillValues*) const
{
    return false;
}

// Shared by placing and editing, so a new mortise field needs reading only here; editMortise must
// also pass it to setValues.
void readMortise(const MortiseDialog& dialog, MortiseValues* values)
{
    values->width = dialog.width();
    values->height = dialog.height();
    values->depth = dialog.depth();
    values->through = dialog.thru();
    values->passDepth = dialog.passDepth();
    values->relief = int(dialog.relief());
    values->bit = dialog.currentBit();
}

template <> bool Placement<MortiseDialog>::mortiseValues(MortiseValues* values) const
{
    if (!dialog || !values)
        return false;
    readMortise(*dialog, values);
    return true;
}

} // namespace

// The caller owns the returned placement, and the placement owns its dialog. Null comes back
// without a board or for a tool other than drill and mortise.
PlacementDialog* ShapeHoleDialogs::create(int tool, Board* board, int face, QWidget* parent)
{
    if (!board)
        return nullptr;
    if (tool == BoardTool::DrillTool) {
        auto* d = new DrillDialog(board, face, parent);
        d->setObjectName(QStringLiteral("DrillDialog"));
        d->setEditMode(false);
        return new Placement<DrillDialog>(d, board);
    }
    if (tool == BoardTool::MortiseTool) {
        auto* d = new MortiseDialog(board, face, parent);
        d->setObjectName(QStringLiteral("MortiseDialog"));
        d->setEditMode(false);
        return new Placement<MortiseDialog>(d, board);
    }
    return nullptr;
}

// ---- Editing ----

void ShapeHoleDialogs::readDrill(const DrillDialog& d, Board* board, DrillValues* v)
{
    // The editor's drill values are in the board's measure unit.
    const double s = displayScale(board);
    v->drillType = int(d.drillType());
    v->bit = d.currentBit();
    v->diameter = d.diameter() * s;
    v->through = d.thruDrill();
    v->depth = d.depth() * s;
    // Lengths are scaled, but the sink angle below is not.
    v->passDepth = d.passDepth() * s;
    v->boreDiameter = d.boreDiameter() * s;
    v->boreBit = d.boreBit();
    v->boreDepth = d.boreDepth() * s;
    v->sinkDiameter = d.sinkDiameter() * s;
    v->sinkBit = d.sinkBit();
    v->sinkAngle = d.sinkAngle();
}

void ShapeHoleDialogs::presetDrill(DrillDialog& d, Board* board, const DrillValues& v)
{
    // The inverse of readDrill: a diameter of 3 at scale 2 goes in as 1.5 and comes out as 3 if
    // left alone.
    const double s = displayScale(board);
    d.setDrillType(DrillDialog::DrillType(v.drillType));
    // A hole whose bit is gone keeps the dialog's stock bit.
    if (v.bit)
        d.setCurrentBit(v.bit);
    d.setDiameter(v.diameter / s);
    // A through hole leaves the dialog's depth field as it was. Likewise a pass depth of zero or
    // less keeps the dialog's own.
    if (v.through)
        d.setThruDrill(true);
    else
        d.setDepth(v.depth / s);
    if (v.passDepth > 0)
        d.setPassDepth(v.passDepth / s);
    if (v.boreBit)
        d.setBoreBit(v.boreBit);
    d.setBoreDiameter(v.boreDiameter / s);
    d.setBoreDepth(v.boreDepth / s);
    d.setSinkBit(v.sinkBit);
    d.setSinkDiameter(v.sinkDiameter / s);
    d.setSinkAngle(v.sinkAngle);
}

bool ShapeHoleDialogs::editDrill(Board* board, int face, QWidget* parent, DrillValues& values)
{
    if (!board)
        return false;
    DrillDialog dialog(board, face, parent);
    dialog.setObjectName(QStringLiteral("DrillDialog"));
    dialog.setEditMode(true);
    presetDrill(dialog, board, values);
    // Cancelling returns before the read, so the caller's values stay as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    readDrill(dialog, board, &values);
    return true;
}

bool ShapeHoleDialogs::editMortise(Board* board, int face, QWidget* parent, MortiseValues& values)
{
    if (!board)
        return false;
    MortiseDialog dialog(board, face, parent);
    dialog.setObjectName(QStringLiteral("MortiseDialog"));
    dialog.setEditMode(true);
    dialog.setValues(values.width, values.height, values.depth, values.through, values.passDepth,
                     MortiseDialog::Relief(values.relief), values.bit);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    readMortise(dialog, &values);
    return true;
}

void ShapeHoleDialogs::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

// ---- Installation ----

namespace {

// Writes *out only for PocketAccepted, and the caller then owns the data. When the dialog is
// rejected or the pocket removed, the working data is freed here.
BoardEditorLauncher::PocketAnswer pocketDialog(Board* board, Carving* first, CarvingPocketData** out)
{
    if (!board || !first || !out)
        return BoardEditorLauncher::PocketRejected;
    // A copy of the carving's own settings, or fresh ones for a carving that
    // is not pocketed yet; the carving keeps its own until the caller swaps.
    const auto* own = dynamic_cast<const PocketRegionData*>(first->pocketData);
    // The cast yields null both for a carving without pocket data and for data of another class,
    // so either starts afresh.
    const bool fresh = !own;
    auto data = own ? std::make_unique<PocketRegionData>(*own) : std::make_unique<PocketRegionData>(first);
    PocketRegionDialog dialog(board, first->face(), data.get(), board->isTarvishFamily(), nullptr,
                              "PocketRegionDialog", true);
    if (dialog.exec() != QDialog::Accepted)
        return BoardEditorLauncher::PocketRejected;
    // Accepting with no bit chosen is the request to remove the pocket, so this test must follow
    // the one for rejection.
    if (!dialog.bit())
        return BoardEditorLauncher::PocketRemoved;
    if (fresh)
        data->regionPath(1, data->trailingCut, data->cleaningPass);
    *out = data.release();
    return BoardEditorLauncher::PocketAccepted;
}

} // namespace

void ShapeHoleDialogs::install()
{
    // The registries are given plain pointers, so the object is static and outlives this call.
    // Calling install again registers the same object.
    static ShapeHoleDialogs dialogs;
    PlacementDialogs::setInstance(&dialogs);
    HoleDialogs::setInstance(&dialogs);
    BoardEditorLauncher::pocketDialog = &pocketDialog;
}
