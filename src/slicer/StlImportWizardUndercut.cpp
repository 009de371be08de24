// Undercuts in the slicing wizard: the colouring of faces the bit cannot
// reach, the suggested cut angles with the fewest steep walls, the plane that
// cuts off a piece's undercut part, the plane laid onto a picked face, and the
// view switches of the Slicing page.
#include "slicer/StlImportWizard.h"

#include "mesh/StlShape.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/CutAngle.h"
#include "slicer/SliceController.h"
#include "slicer/StlSliceItem.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// An item whose mesh has no facets, such as a divided piece, counts as no piece here, so callers
// never measure an empty mesh.
const StlShape* pieceMesh(const StlSliceItem* item)
{
    if (!item || !item->data || !item->data->shape || item->data->shape->facets.isEmpty())
        return nullptr;
    return item->data->shape;
}

// The current piece's mesh after a pending tilt calculation, or null with
// the box that asks for a piece (titled after the command).
const StlShape* currentPieceFor(StlImportWizard* w, const QString& command)
{
    w->finishTimer();
    const StlShape* mesh = pieceMesh(w->currentSlice);
    if (!mesh)
        QMessageBox::information(w, command, StlImportWizard::tr("Select a piece in the slice list first."),
                                 QMessageBox::Ok);
    return mesh;
}

void present(QDialog* dialog, QLabel* label, const QString& text)
{
    // The text goes in before adjustSize because the height of a word-wrapped label depends on it.
    // The dialogs are reused and may already be open behind the wizard, so raising and activating
    // them brings the new text into sight.
    label->setText(text);
    dialog->adjustSize();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

void StlImportWizard::setUndercutAngle(const QString& text)
{
    bool whole = false;
    const int parsed = text.toInt(&whole);
    // "Off" gives -1, "7" gives 7, and text that is not a whole number gives 0.
    const int a = text == QLatin1String("Off") ? -1 : whole ? parsed : 0;
    const bool standard = a == -1 || a == 0 || a == 6 || a == 7;
    // Both boxes are brought to the same text; one that already shows it is skipped.
    for (QComboBox* combo : {ui.showUndercutComboBox, ui.showUndercutComboBoxConfirm}) {
        if (combo->currentText() == text)
            continue;
        // Any other value lives in the fifth entry.
        if (!standard && combo->count() > 4)
            combo->setItemText(4, text);
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // "Off" only sets the mode to 0. The angle is not set to -1, because the cut searches read it
    // from adjustView even while the colouring is off.
    if (a >= 0) {
        adjustView->setUndercutAngle(a * std::numbers::pi / 180);
        exportView->setUndercutAngle(a * std::numbers::pi / 180);
    }
    adjustView->setUndercutMode(a >= 0 ? 1 : 0);
    exportView->setUndercutMode(a >= 0 ? 1 : 0);
    setupStl(false);
}

// Switches the colouring mode alone, in both views; the angle set by setUndercutAngle is not
// touched.
void StlImportWizard::colorizeUndercutToggled(bool on)
{
    adjustView->setUndercutMode(on ? 1 : 0);
    exportView->setUndercutMode(on ? 1 : 0);
    setupStl(false);
}

void StlImportWizard::showPlaneToggled(bool on)
{
    adjustView->setShowPlane(on);
    adjustView->setShowLabels(on);
    updateButtons();
    setupStl(false);
}

void StlImportWizard::setRefPlane(bool on)
{
    adjustView->setShowRefPlane(on);
    setupStl(false);
}

void StlImportWizard::setRefAxis(bool on)
{
    importView->setShowRefAxis(on);
    adjustView->setShowRefAxis(on);
    setupStl(false);
}

// The dialog is a non-modal child of the wizard, so the plane can still be nudged while it is open
// and the wizard frees it in the end. The label comes back through the pointer for present to
// fill.
QDialog* StlImportWizard::_infoDialog(QLabel** label, bool next)
{
    auto* dialog = new QDialog(this);
    dialog->setModal(false);
    dialog->setWindowModality(Qt::NonModal);
    auto* column = new QVBoxLayout(dialog);
    *label = new QLabel(dialog);
    (*label)->setWordWrap(true);
    (*label)->setMinimumWidth(360);
    column->addWidget(*label);
    auto* row = new QHBoxLayout;
    row->addStretch();
    if (next) {
        auto* nextButton = new QPushButton(tr("Next"), dialog);
        nextButton->setObjectName(QStringLiteral("nextPushButton"));
        nextButton->setDefault(true);
        nextButton->setToolTip(tr("Show the next candidate cut angle."));
        connect(nextButton, &QPushButton::clicked, this, &StlImportWizard::suggestCutAngle);
        row->addWidget(nextButton);
    }
    auto* close = new QPushButton(tr("Close"), dialog);
    close->setObjectName(QStringLiteral("closePushButton"));
    // Close hides the dialog instead of deleting it, as the callers keep the pointer and show the
    // same dialog again.
    connect(close, &QPushButton::clicked, dialog, &QDialog::hide);
    row->addWidget(close);
    column->addLayout(row);
    return dialog;
}

void StlImportWizard::showMovableInfo(const QString& title, const QString& text)
{
    if (!movableDialog)
        movableDialog = _infoDialog(&movableLabel, false);
    movableDialog->setWindowTitle(title);
    present(movableDialog, movableLabel, text);
}

// The first call for a mesh and angle runs the search; later calls step through the stored
// options. The Next button is connected to this same method, so it moves on by one option and
// rewrites the open dialog.
void StlImportWizard::suggestCutAngle()
{
    const StlShape* mesh = currentPieceFor(this, tr("Suggest Cut Angle"));
    if (!mesh)
        return;
    // The threshold is a sine because it is compared with the dot product of a face normal and the
    // plane direction: 6 degrees gives about 0.105.
    const double c = std::sin(adjustView->undercutAngle());
    // The stored options count only for the same mesh object with the same number of facets and
    // the same sine. An empty list never counts, so a search that found nothing is run again.
    const bool cached = cachedMesh == mesh && cachedFacetCount == mesh->facets.size() &&
                        std::abs(c - cachedSine) <= 1e-9 && !cutAngleOptions.isEmpty();
    if (!cached) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const CutAngleSearch search = findCutAngles(*mesh, c);
        ++cutAngleSearches;
        cutAngleOptions = search.options;
        cutAngleFallback = search.fallback;
        cachedMesh = mesh;
        cachedFacetCount = int(mesh->facets.size());
        cachedSine = c;
        // Starts one before the first option, since the step below adds 1 before use.
        cutAngleIndex = -1;
        // Override cursors stack in Qt, so each needs its restore, and it comes before the message
        // box, which would otherwise show the wait cursor.
        QApplication::restoreOverrideCursor();
        if (cutAngleOptions.isEmpty()) {
            QMessageBox::information(this, tr("Suggest Cut Angle"),
                                     tr("Couldn't find a cut angle for this piece."), QMessageBox::Ok);
            return;
        }
    }

    // Wraps round: with three options the index goes 0, 1, 2 and back to 0.
    cutAngleIndex = (cutAngleIndex + 1) % int(cutAngleOptions.size());
    double s = cutAngleOptions[cutAngleIndex].spin;
    const double t = cutAngleOptions[cutAngleIndex].tilt;
    const CutAngleMeasure measure(*mesh);
    const Point3d<double> n = planeTransform(s, t);
    const double w = measure.wallFraction(n, c);
    const double g = measure.sliceWallFraction(n, c);
    // The two loops bring the spin into the range above -180 up to 180: 270 becomes -90, and -180
    // becomes 180.
    while (s > 180)
        s -= 360;
    while (s <= -180)
        s += 360;
    currentSlice->data->spin = s;
    currentSlice->data->tilt = t;
    // The plane height below is reckoned from the controller's upperLimit, so the tilt calculation
    // for the new angles is finished first.
    updateTilt();
    finishTimer();

    double planeZ = 0, share = 0;
    const bool lined = undercutCutPlaneZ(*mesh, s, t, c, planeZ, share);
    if (lined)
        planeController->updatePlane(planeZ, SliceController::InputDirect);
    else
        planeController->setCenter();

    QString message =
        tr("Option %1 of %2 -- rotated the slicing plane here and %3.\n\nStraight up-and-down walls: %4%\n"
           "(surfaces the bit can't reach from either the front or the back cut -- the lower this is, the "
           "cleaner the slice.)\n\n")
            .arg(cutAngleIndex + 1)
            .arg(cutAngleOptions.size())
            .arg(lined ? tr("lined it up to cut off the undercut portion")
                       : tr("centred it on the piece's midplane"))
            .arg(w * 100, 0, 'f', 1);
    // A negative g means there is no slice-face figure to report, and both glue-face texts are
    // left out.
    if (g >= 0) {
        if (cutAngleFallback)
            message += tr("Warning: no angle fully preserves the existing slice faces; this is the least-bad "
                          "one (%1% of the glue faces would be gouged).  You probably need to separate this "
                          "piece differently first.\n\n")
                           .arg(g * 100, 0, 'f', 1);
        else
            message += tr("The faces created by earlier cuts stay intact at this angle, so the piece can "
                          "still be glued back together.\n\n");
    }
    message += tr("The blue shading still marks every face pointing away from the plane; that far side gets "
                  "carved from the back piece, so some blue is normal.\n\nClick \"Next\" to try another "
                  "angle.  When it looks right, Slice (or Bisect) -- the plane is already lined up, nudge it "
                  "only if needed.");

    if (!suggestionDialog) {
        suggestionDialog = _infoDialog(&suggestionLabel, true);
        suggestionDialog->setWindowTitle(tr("Suggest Cut Angle"));
    }
    present(suggestionDialog, suggestionLabel, message);
    qDebug("suggest-cut-angle: option %d/%d spin=%.1f tilt=%.1f walls=%.1f%% sliceWall=%.1f%%",
           cutAngleIndex + 1, int(cutAngleOptions.size()), s, t, w * 100, g * 100);
}

// Finds the plane height that has 97% of the undercut area at or below it. On false, height and
// share are left as they were, so callers may use them only after true.
bool StlImportWizard::undercutCutPlaneZ(const StlShape& mesh, double spin, double tilt, double c,
                                        double& height, double& share)
{
    const Point3d<double> n = planeTransform(spin, tilt);
    struct Undercut {
        double level, area;
    };
    QList<Undercut> under;
    // The start value of top lies below any real height, so the first vertex replaces it.
    double total = 0, undercutArea = 0, top = -1e300;
    for (const StlFile::Facet& f : mesh.facets) {
        const double h0 = dotProduct(f.vertex[0], n), h1 = dotProduct(f.vertex[1], n), h2 = dotProduct(f.vertex[2], n);
        const double A = facetArea(f);
        total += A;
        top = std::max({top, h0, h1, h2});
        // Faces looking away from n count too, not only the steep ones.
        if (dotProduct(f.normal, n) < c) {
            under.append({(h0 + h1 + h2) / 3, A});
            undercutArea += A;
        }
    }
    // The total is tested before the division, and the negated form turns away NaN as well as 0.
    // An undercut of 2 in a total area of 100 is a share of 0.02, under the limit of 0.03, and
    // counts as none.
    if (!(total > 0) || undercutArea / total < 0.03 || under.size() < 2)
        return false;
    // The running sum needs the faces from low to high; ties go by area, so the order does not
    // hang on the order of facets in the mesh.
    std::sort(under.begin(), under.end(), [](const Undercut& x, const Undercut& y) {
        return x.level < y.level || (x.level == y.level && x.area < y.area);
    });
    // Leaves out a few stray faces high up. With areas 60, 38 and 2 at levels 1, 2 and 9 the sums
    // are 60 and 98; 98 reaches 97, so x is 2 and the face at 9 is ignored.
    double sum = 0, x = under.last().level;
    for (const Undercut& u : under) {
        sum += u.area;
        if (sum >= 0.97 * undercutArea) {
            x = u.level;
            break;
        }
    }
    // Levels along n are turned into the controller's scale, on which the piece's highest point
    // stands at upperLimit. With x 2, top 10 and upperLimit 5 the height is -3.
    height = x - top + planeController->upperLimit;
    share = 0.03;
    return true;
}

void StlImportWizard::cutOffUndercut()
{
    const StlShape* mesh = currentPieceFor(this, tr("Cut Off Undercut"));
    if (!mesh)
        return;
    const double c = std::sin(adjustView->undercutAngle());
    double planeZ = 0, share = 0;
    // Works at the piece's present spin and tilt and moves only the plane, whereas suggestCutAngle
    // turns the piece first.
    if (undercutCutPlaneZ(*mesh, currentSlice->data->spin, currentSlice->data->tilt, c, planeZ, share)) {
        planeController->updatePlane(planeZ, SliceController::InputDirect);
        requestUpdateView();
        qDebug("cut-off-undercut: planeZ=%.4f", planeZ);
    } else {
        showMovableInfo(tr("Cut Off Undercut"),
                        tr("There's no significant undercut at this angle, so there's nothing to cut "
                           "off.\n\nOrient the piece with Suggest Cut Angle so the undercut region sits on "
                           "the back, then try again."));
    }
}

// Derives spin and tilt from the face normal, then sets the plane a little below the picked point.
// The point is measured against the mesh's vertices, so it must be in mesh coordinates.
void StlImportWizard::planeFromSurface(const Point3d<double>& normal, const Point3d<double>& point)
{
    const StlShape* mesh = pieceMesh(currentSlice);
    const double length = std::sqrt(dotProduct(normal, normal));
    // A normal of almost no length has no direction and would spoil the division below; the
    // negated test rejects NaN too.
    if (!mesh || !(length >= 1e-9))
        return;
    const double nx = normal.x / length, ny = normal.y / length, nz = normal.z / length;
    // Rounding can push ny just past 1, where asin gives NaN, hence the clamp. A normal of (0, 0,
    // -2) is scaled to (0, 0, -1) and gives tilt 0 and spin 0.
    const double tilt = std::asin(std::clamp(-ny, -1.0, 1.0)) * 180 / std::numbers::pi;
    const double spin = std::atan2(nx, -nz) * 180 / std::numbers::pi;
    currentSlice->data->spin = spin;
    currentSlice->data->tilt = tilt;
    updateTilt();
    finishTimer();
    const Point3d<double> n = planeTransform(spin, tilt);
    double top = -1e300;
    for (const StlFile::Facet& f : mesh->facets)
        for (const Point3d<double>& v : f.vertex)
            top = std::max(top, dotProduct(v, n));
    const double dx = mesh->maxX - mesh->minX, dy = mesh->maxY - mesh->minY, dz = mesh->maxZ - mesh->minZ;
    // The gap is 0.3% of the bounding box diagonal, so it grows with the piece: a 300 x 400 x 0
    // box has a diagonal of 500 and a gap of 1.5. It keeps the plane from lying exactly in the
    // picked face.
    const double eps = 0.003 * std::sqrt(dx * dx + dy * dy + dz * dz);
    // The same change of scale as in undercutCutPlaneZ, with the gap taken off.
    const double planeZ = dotProduct(point, n) - eps - top + planeController->upperLimit;
    planeController->updatePlane(planeZ, SliceController::InputDirect);
    requestUpdateView();
    qDebug("plane-from-surface: spin=%.1f tilt=%.1f planeZ=%.4f eps=%.4f", spin, tilt, planeZ, eps);
}
