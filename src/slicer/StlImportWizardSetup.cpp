// The slicing wizard's model loading and the refresh every change ends with:
// the views, the plane controller, the size check that gates Next, the slice
// button, and the rotary mode of the Slicing page.
#include "slicer/StlImportWizard.h"

#include "core/TykSettings.h"
#include "core/dialogs/TykMessageBox.h"
#include "editor/BoardEditor.h"
#include "mesh/StlFile.h"
#include "mesh/StlRepairToolkit.h"
#include "mesh/StlShape.h"
#include "mesh/dialogs/MeshProgressDialog.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/SliceController.h"
#include "slicer/StlSliceItem.h"
#include "slicer/StlUndoStack.h"
#include "slicer/StlWizardPage.h"
#include "widgets/ViewArea.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <climits>

namespace {

constexpr int MsgFormatError = 24; // "The file you selected is not a valid STL, 3MF or OBJ model."
// fileChosen passes the file name to fill the %1 here; the format message has no placeholder and
// gets an empty string.
constexpr int MsgLoadError = 60;   // "%1 is corrupted or is not a recognized type."

} // namespace

// Colours a field and picks a text colour that stays readable on it. Pure red gives 11 * 255 =
// 2805, below 4096, so the text turns white; pure green gives 4080 and also takes white, while
// white gives 8160 and takes black.
void setEditBackground(QWidget* w, const QColor& c)
{
    const QPalette app = QGuiApplication::palette();
    QColor text;
    // The normal background gets the palette's own text colour instead of a computed black or
    // white, so resetting a field after an error restores the look of the application theme.
    if (c == app.color(QPalette::Base))
        text = app.color(QPalette::Text);
    else // a weighted grey of the background, out of 32 x 255
        text = 11 * c.red() + 16 * c.green() + 5 * c.blue() >= 4096 ? QColor(Qt::black) : QColor(Qt::white);
    QPalette p = w->palette();
    // All three groups are set, otherwise the field would fall back to its old colours when the
    // window loses focus or the field is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, c);
        p.setColor(group, QPalette::Text, text);
    }
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Takes the path from fileName and, on success, ends by moving the wizard to its next page. A path
// that is no existing file is dropped without a message. A saved workspace brings its own tree of
// pieces, whereas a mesh file starts a new piece from model.
void StlImportWizard::fileChosen()
{
    TykSettings settings(QStringLiteral("Board Editor"));
    const QFileInfo info(fileName);
    if (!info.exists() || !info.isFile())
        return;
    if (mode == ModelSlicing && fileName.endsWith(QLatin1String("sws"))) {
        QProgressDialog progress(tr("Loading STL Workspace"), tr("Cancel"), 0, 1, this);
        _showProgress(progress);
        // A failed load is reported unless the user cancelled it.
        if (load(fileName, &progress)) {
            // The cast gives null when the tree is empty or its first item is of another type;
            // setupStl copes with that and shows an empty piece.
            currentSlice = dynamic_cast<StlSliceItem*>(ui.stlDragListView->topLevelItem(0));
            setupStl(true);
            refreshNext();
            next();
        } else if (!progress.wasCanceled()) {
            TykMessageBox::critical(this, MsgLoadError, fileName, tr("OK"));
        }
        return;
    }
    if (!fileOpen(info.filePath())) {
        TykMessageBox::critical(this, MsgFormatError, QString(), tr("OK"));
        return;
    }
    // From here fileName is a bare name without folder or extension. The full path survives in
    // info, which is why the settings are given info and not fileName.
    fileName = info.baseName();
    settings.setLastFile(info, mode == ModelSlicing ? TykSettings::Model : TykSettings::Co2);
    currentSlice = nullptr;
    if (mode == ModelSlicing) {
        initCatName();
        currentSlice = new StlSliceItem(ui.stlDragListView, &model, StlSliceData::Section);
        currentSlice->setName(model.name);
        currentSlice->setExpanded(true);
        ui.stlViewAreaImport->resetView();
        requestUpdateView();
        currentSlice->updatePixmap(importView);
    } else {
        currentSlice = new StlSliceItem(ui.stlDragListView, &model, StlSliceData::Slice);
    }
    setupStl(true);
    autoGuessUnits();
    // A new model starts unscaled: its factors show so.
    for (QLineEdit* edit : {ui.xScaleEdit, ui.yScaleEdit, ui.zScaleEdit})
        edit->setText(QString::number(1.0, 'f', 3));
    refreshNext();
    next();
}

// Reads a mesh into workingModel and copies it to model. The result is true when the file reported
// no error, there is at least one facet and the extents are finite. A cancelled read leaves model
// empty and so returns false.
bool StlImportWizard::fileOpen(const QString& path)
{
    StlFile file;
    if (!file.open(path, StlFile::Read))
        return false;
    modelInMm = file.meshSource == 1;
    const QFileInfo info(path);
    // One progress step stands for 100 bytes of the file, so 5,000,000 bytes give a range of
    // 50,000. The cap keeps the range of a huge file within an int.
    QProgressDialog progress(tr("Loading 3D Model"), tr("Cancel"), 0,
                             int(std::min<qint64>(info.size() / 100, INT_MAX)), this);
    _showProgress(progress);
    MeshProgressDialog steps(&progress);
    workingModel = StlShape(&file, &steps);
    // The dragster centres the model at once; for slicing, the coordinates stay as they were read.
    if (mode == Dragster)
        workingModel.centerObject();
    // This must be read before progress.close() below, because closing a QProgressDialog counts as
    // a cancel and would make every load look cancelled.
    const bool canceled = progress.wasCanceled();
    model = canceled ? StlShape() : workingModel;
    model.name = info.baseName();
    workingModel.name = model.name;
    qDebug("STL import: read \"%s\": %d facet(s), X %.4f..%.4f  Y %.4f..%.4f  Z %.4f..%.4f%s%s",
           QFile::encodeName(path).constData(), int(model.facets.size()), model.minX, model.maxX, model.minY,
           model.maxY, model.minZ, model.maxZ, canceled ? "  [progress reported CANCELLED]" : "",
           file.errorText.isEmpty() ? "" : qPrintable(QStringLiteral("  error: ") + file.errorText));
    file.close();
    progress.close();
    // A "nan" or "inf" in the file would poison every size: not a model.
    return file.errorText.isEmpty() && !model.facets.isEmpty() && model.hasFiniteExtents();
}

// Repairs model and puts the result in workingModel, then rebuilds the piece tree with that mesh
// as its single section. When the toolkit fails or yields no shape, nothing has been changed yet.
void StlImportWizard::on_repairPushButton_clicked()
{
    // The tolerance is 1/128 inch expressed in design units, about 0.198 if those are millimetres.
    const double tolerance = getConversionFactor(QStringLiteral("inches"), designUnits) * 0.0078125;
    StlRepairToolkit toolkit(model, tolerance);
    if (!toolkit.autoRepair())
        return;
    StlShape* repaired = toolkit.repairedShape();
    if (!repaired)
        return;
    // The mesh is copied and the toolkit's shape deleted here, so repaired must not be used past
    // the next line.
    workingModel = *repaired;
    delete repaired;
    // Clearing the tree deletes its items, so currentSlice may point to a deleted one until the
    // next line replaces it. Nothing that reads currentSlice may come between the two.
    ui.stlDragListView->clear();
    currentSlice = new StlSliceItem(ui.stlDragListView, &workingModel, StlSliceData::Section);
    currentSlice->setName(model.name);
    currentSlice->setExpanded(true);
    ui.stlViewAreaImport->resetView();
    requestUpdateView();
    currentSlice->updatePixmap(importView);
    setupStl(true);
}

// Shows the dialog at once instead of after the delay QProgressDialog normally waits for. The
// callers keep the dialog on their stack, so it disappears when they return.
void StlImportWizard::_showProgress(QProgressDialog& progress)
{
    progress.setWindowTitle(QStringLiteral("Hobbelstane"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    progress.show();
}

// Hands the meshes to the views and then refreshes the plane controller, buttons and size check.
// The import view gets the whole workingModel, the adjust and export views get the current piece.
// resetViews matters on the Import and Adjust pages; the two confirm pages reset their view
// regardless.
void StlImportWizard::setupStl(bool resetViews)
{
    finishTimer();
    // Null stands for no current piece: the log then shows -1 facets, and the views get an empty
    // shape.
    const StlShape* piece = currentSlice && currentSlice->data ? currentSlice->data->shape : nullptr;
    qDebug("STL import: setupStl  import=%d facet(s) [%.4f x %.4f x %.4f]   adjust=%d facet(s) [%.4f x %.4f "
           "x %.4f]",
           int(workingModel.facets.size()), workingModel.maxX - workingModel.minX,
           workingModel.maxY - workingModel.minY, workingModel.maxZ - workingModel.minZ,
           piece ? int(piece->facets.size()) : -1, piece ? piece->maxX - piece->minX : 0.0,
           piece ? piece->maxY - piece->minY : 0.0, piece ? piece->maxZ - piece->minZ : 0.0);
    // The extents are those of the whole workingModel, not of the current piece, so the size
    // fields and the fit check do not change when a smaller piece is selected.
    extentX = workingModel.maxX - workingModel.minX;
    extentY = workingModel.maxY - workingModel.minY;
    extentZ = workingModel.maxZ - workingModel.minZ;
    importView->setShape(workingModel);
    adjustView->setShape(piece ? *piece : StlShape());
    exportView->setShape(piece ? *piece : StlShape());
    planeController->setUnits(designUnits, outputUnits);
    updateTilt();
    planeController->setDefault();
    updateButtons();
    showSize();
    switch (currentId()) {
    case ImportPage:
        if (resetViews)
            ui.stlViewAreaImport->resetView();
        break;
    case AdjustPage:
        if (resetViews) {
            ui.stlViewAreaAdjust->resetView();
            // Starts from a fixed oblique angle when the cutting plane is shown. Rotary mode hides
            // the plane before it calls setupStl, so it keeps the angle that resetView gives.
            if (adjustView->showPlane() && mode != Dragster)
                adjustView->arcBall().setRotation(TykMath::Quaternion(0.916, 0.1206, -0.3794, -0.05));
        }
        break;
    case ConfirmPage: ui.viewAreaConfirm->resetView(); break;
    case ConfirmImportPage:
        // The plane is put at the underside of the piece, or at zero when there is none.
        exportView->setPlaneHeight(piece ? piece->minZ : 0.0);
        ui.stlViewAreaConfirmImport->resetView();
        break;
    default: break;
    }
    requestUpdateView();
}

// In planar mode the button needs a visible plane and a piece with facets. Rotary mode hides the
// plane, so it is a condition of its own; without it the export on the same button would be
// disabled.
void StlImportWizard::updateButtons()
{
    const StlShape* piece = currentSlice && currentSlice->data ? currentSlice->data->shape : nullptr;
    ui.slicePushButton->setEnabled((adjustView->showPlane() && piece && !piece->facets.isEmpty()) ||
                                   rotaryMode);
}

// Fills the size fields and decides whether the user may go on. Slicing checks that the scale
// factors agree with the aspect mode, the dragster checks the model against its blank. An empty
// message means no problem was found.
void StlImportWizard::showSize()
{
    QString message;
    bool acceptable = true;
    if (mode == ModelSlicing) {
        const QColor normal = QGuiApplication::palette().color(QPalette::Base);
        const auto colour = [&normal](QLineEdit* edit, bool red) {
            setEditBackground(edit, red ? QColor(Qt::red) : normal);
        };
        const QString outOfSync = tr("<font color=\"red\">Scales are out of sync with aspect mode</font>");
        // Mode 0 wants all three factors equal, mode 1 just X and Y, and other modes are not
        // checked. Factors 2, 2, 3 fail in mode 0 and pass in mode 1. The comparison is exact, so
        // even a tiny difference counts as out of sync.
        if (aspectMode == 0 && !(scaleX == scaleY && scaleY == scaleZ)) {
            for (QLineEdit* e : {ui.xScaleEdit, ui.yScaleEdit, ui.zScaleEdit})
                colour(e, true);
            message = outOfSync;
            acceptable = false;
        } else if (aspectMode == 1 && scaleX != scaleY) {
            colour(ui.xScaleEdit, true);
            colour(ui.yScaleEdit, true);
            colour(ui.zScaleEdit, false);
            message = outOfSync;
            acceptable = false;
        } else {
            for (QLineEdit* e : {ui.xScaleEdit, ui.yScaleEdit, ui.zScaleEdit})
                colour(e, false);
        }
    } else {
        // The dragster blank: 12 x 2.75 x 1.66 inches, in 1/128 inch.
        const double k = getConversionFactor(designUnits, QStringLiteral("inches")) * 128;
        double e[3] = {extentX * k, extentY * k, extentZ * k};
        // Sorting makes the test independent of how the model lies: the largest extent is held
        // against the length, the middle one against the height, the smallest against the depth. A
        // size equal to its limit is already too large. For example, 10 x 3 x 1 inches gives 1280,
        // 384 and 128, so just "High" is reported.
        std::sort(e, e + 3);
        const bool longer = e[2] >= 1536, higher = e[1] >= 352, deeper = e[0] >= 212.48;
        QStringList parts;
        if (longer)
            parts << tr("Long");
        if (higher)
            parts << tr("High");
        if (deeper)
            parts << tr("Deep");
        if (!parts.isEmpty())
            message =
                tr("<font color=\"red\">Too %1 for Import</font>").arg(parts.join(QStringLiteral(" and ")));
        // A fitting model is still not acceptable on the Confirm page; message stays empty there,
        // which is how sizeFits below tells this case from a real misfit.
        acceptable = parts.isEmpty() && currentId() != ConfirmPage;
    }
    for (QLineEdit* edit : {ui.xSizeEdit, ui.ySizeEdit, ui.zSizeEdit}) {
        const double extent = edit == ui.xSizeEdit ? extentX : edit == ui.ySizeEdit ? extentY : extentZ;
        edit->setText(QString::number(extent * conversionFactor, 'f', 3));
    }
    if (mode == Dragster && acceptable) {
        ui.errorLabel->setText(tr("No issues found"));
        for (QLineEdit* edit : {ui.frontLineEdit, ui.backLineEdit})
            setEditBackground(edit, QGuiApplication::palette().color(QPalette::Base));
    } else {
        // An empty message clears both labels, so an earlier warning goes away once the problem is
        // solved.
        ui.errorLabel->setText(message);
        ui.errorLabel2->setText(message);
    }
    // Both flags are stored before refreshNext is called, so it does not work from the previous
    // size.
    sizeAcceptable = acceptable;
    // The dragster's Confirm page is the only one where a fitting size does
    // not count: leaving the Orientation page depends on the fit alone.
    sizeFits = acceptable || (mode == Dragster && message.isEmpty());
    refreshNext();
}

// Switches the flag and the look of the two buttons, nothing else; views, limits and the piece are
// handled in rotaryToggled. The rotary button shows the mode it leads to, while the slice button
// shows what takeSlice will do now.
void StlImportWizard::_setRotaryMode(bool on)
{
    rotaryMode = on;
    if (on) {
        ui.rotaryPushButton->setIcon(QIcon(QStringLiteral(":/Planer Mode")));
        ui.rotaryPushButton->setToolTip(tr("Switch to planar mode"));
        ui.slicePushButton->setIcon(QIcon(QStringLiteral(":/Export Rotary")));
        ui.slicePushButton->setToolTip(ui.fourthAxisOutputRadioButton->isChecked() ? tr("Export 4th Axis")
                                                                                   : tr("Export Rotary"));
    } else {
        ui.rotaryPushButton->setIcon(QIcon(QStringLiteral(":/Rotary Mode")));
        ui.rotaryPushButton->setToolTip(tr("Switch to rotary mode"));
        ui.slicePushButton->setIcon(QIcon(QStringLiteral(":/Slice Model")));
        ui.slicePushButton->setToolTip(tr("Slice Model"));
    }
}

// Switches the Slicing page between planar and rotary mode. Going in, the piece is backed up and
// centred in place; coming back, the backup replaces it.
void StlImportWizard::rotaryToggled()
{
    if (!modelLoaded())
        return;
    // The flag is flipped first, so every test of rotaryMode below sees the new mode.
    _setRotaryMode(!rotaryMode);
    const double f = getConversionFactor(QStringLiteral("inches"), designUnits);
    const double R = ui.fourthAxisOutputRadioButton->isChecked() ? StlShape::MAX_4TH_AXIS_RADIUS
                                                                 : StlShape::MAX_CYLINDER_RADIUS;
    // The radius constants are multiplied by f, the conversion from inches, to suit the view's
    // design units.
    adjustView->setRotaryRadius(f * R);
    adjustView->setShowCylinder(rotaryMode);
    StlSliceData* data = currentSlice->data;
    // Read before either branch replaces the limit, since the plane is later shifted by the
    // difference between the new and old limits.
    const double oldUpper = planeController->upperLimit;
    if (rotaryMode) {
        delete rotaryBackup;
        // The copy must be taken before centerObject moves the mesh, or the way back to the
        // original position would be lost.
        rotaryBackup = new StlShape(*data->shape);
        data->shape->centerObject();
        adjustView->setShowRefAxis(false);
        adjustView->setShowRefPlane(false);
        adjustView->setUndercutMode(0);
        adjustView->setShowPlane(false);
        adjustView->setRotary(true);
        setupStl(true);
        if (!ui.sectionRadioButton->isChecked())
            ui.sectionRadioButton->animateClick();
        ui.cutGroupBox->setEnabled(false);
        adjustView->setShowLabels(false);
        // The limits come from the cylinder and not from the mesh, one radius to either side of
        // zero.
        planeController->upperLimit = f * R;
        planeController->lowerLimit = -f * R;
        planeController->updatePlane(planeController->planeZ + planeController->upperLimit - oldUpper,
                                     SliceController::InputDirect);
        ui.stlViewAreaAdjust->resetView();
        // The page counts as final while rotary mode offers its Finish, so
        // the wizard's own button update keeps Finish on.
        ui.Adjust->setFinalPage(true);
        // Just Finish is offered here; Back, Next and Cancel return when the user switches to
        // planar mode.
        _setButtonLayout({QWizard::Stretch, QWizard::FinishButton});
        if (QAbstractButton* finish = button(QWizard::FinishButton))
            finish->setEnabled(true);
        ui.sliceSlider->setValue((ui.sliceSlider->minimum() + ui.sliceSlider->maximum()) / 2);
        tiltTimer.start(16);
    } else {
        if (rotaryBackup) {
            // Ownership passes from rotaryBackup to the piece. The pointer is then cleared,
            // because the next switch to rotary mode deletes whatever rotaryBackup holds and would
            // otherwise free the live mesh.
            delete data->shape;
            data->shape = rotaryBackup;
            rotaryBackup = nullptr;
        }
        adjustView->setShowRefAxis(true);
        adjustView->setShowRefPlane(true);
        adjustView->setUndercutMode(ui.showUndercutComboBox->currentIndex() != 0 ? 1 : 0);
        adjustView->setShowPlane(true);
        adjustView->setRotary(false);
        // The limits are taken from the restored mesh, so this has to follow the exchange above.
        planeController->upperLimit = data->shape->maxZ;
        planeController->lowerLimit = data->shape->minZ;
        // Keeps the plane's distance from the upper limit: a plane at 3 under a limit of 5 goes to
        // 6 when the limit becomes 8.
        planeController->updatePlane(planeController->planeZ + planeController->upperLimit - oldUpper,
                                     SliceController::InputDirect);
        planeController->setSection(false);
        ui.cutGroupBox->setEnabled(true);
        adjustView->setShowLabels(true);
        setupStl(true);
        ui.Adjust->setFinalPage(false);
        _setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton});
    }
    requestUpdateView();
}
