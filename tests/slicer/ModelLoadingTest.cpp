// The slicing wizard bringing a model in: which names read as models, a
// cancelled or poisoned load, the millimetre flag, the last folders, the
// size check with its messages and the Next button, the rotary switch that
// must leave the piece as it was, and the repair.
#include "SlicerTestSupport.h"
#include "support/TestZip.h"

#include "core/TykSettings.h"
#include "mesh/dialogs/STLWin.h"
#include "slicer/SliceController.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlSliceItem.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Before a QWizard is shown it has no current page and its buttons do not count as visible, so
// tests that look at either go through here first.
bool shown(StlImportWizard& w)
{
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// Returns the wizard whether or not the load worked; a caller tells by currentSlice, which is null
// after a failure. Where a message is expected, its BoxAnswerer must already exist.
std::unique_ptr<StlImportWizard> loadedFrom(StlImportWizard::Mode mode, const QString& path)
{
    auto w = std::make_unique<StlImportWizard>(mode);
    w->fileName = path;
    w->fileChosen();
    return w;
}

// One corner is at the origin and the others at positive coordinates, so the sizes equal the upper
// bounds.
std::unique_ptr<StlImportWizard> loadedBox(StlImportWizard::Mode mode, double x, double y, double z)
{
    return loadedFrom(mode, writeModel(QStringLiteral("box.stl"), boxMesh(0, 0, 0, x, y, z)));
}

} // namespace

TEST(ModelLoading, OnlyALowerCaseSwsNameIsAWorkspace)
{
    const StlShape box = boxMesh(0, 0, 0, 1, 2, 3);
    {
        // Upper case reads as a model.
        BoxAnswerer boxes;
        auto w = loadedFrom(StlImportWizard::ModelSlicing, writeModel(QStringLiteral("x.SWS"), box));
        EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(';').toStdString();
        ASSERT_NE(w->currentSlice, nullptr);
        // Two triangles for each of the six sides.
        EXPECT_EQ(w->model.facets.size(), 12);
        // After a successful load the name is cut down to the base name, without folder and
        // suffix.
        EXPECT_EQ(w->fileName, "x");
    }
    {
        // The workspace reader is not there yet: a lower-case name is refused
        // with the name the wizard was given.
        BoxAnswerer boxes;
        // The path is kept aside because the message must quote it in full, not the shortened name
        // a good load leaves.
        const QString path = writeModel(QStringLiteral("y.sws"), box);
        auto w = loadedFrom(StlImportWizard::ModelSlicing, path);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen[0], "Load Error|" + path + " is corrupted or is not a recognized type.");
        EXPECT_EQ(w->currentSlice, nullptr);
    }
    {
        // The dragster never reads workspaces.
        BoxAnswerer boxes;
        auto w = loadedFrom(StlImportWizard::Dragster, writeModel(QStringLiteral("z.sws"), box));
        EXPECT_TRUE(boxes.seen.isEmpty());
        EXPECT_NE(w->currentSlice, nullptr);
    }
}

TEST(ModelLoading, ACancelledLoadIsAFormatErrorAndLeavesTheModelEmpty)
{
    // Enough facets that the progress steps run events after the first.
    QList<StlFile::Facet> many;
    // Each facet spans its own unit of x, so the mesh grows along x as it is read and the bounds
    // show how far the reader got.
    for (int i = 0; i < 4000; ++i)
        many << triangle({double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 1});
    const QString path = writeModel(QStringLiteral("long.stl"), meshOf(many));
    // Made before the load, since the progress dialog it has to catch exists only while fileChosen
    // runs.
    ProgressCanceller cancel;
    BoxAnswerer boxes;
    auto w = loadedFrom(StlImportWizard::ModelSlicing, path);
    ASSERT_FALSE(cancel.labels.isEmpty());
    EXPECT_EQ(cancel.labels[0], "Loading 3D Model");
    // A cancel is answered by exactly one message, the same one a file in a wrong format gets.
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0], "Format Error|The file you selected is not a valid STL, 3MF or OBJ model.");
    EXPECT_TRUE(w->model.facets.isEmpty());
    EXPECT_EQ(w->model.maxX, 0.0) << "the model is an empty mesh";
    // The working model keeps what the cancelled read reached.
    EXPECT_GT(w->workingModel.maxX, 0.0);
    EXPECT_EQ(w->currentSlice, nullptr);
    // The wizard still opens without a model; it must then hold the user on the first page with
    // Next disabled.
    ASSERT_TRUE(shown(*w));
    EXPECT_EQ(w->currentId(), 0);
    EXPECT_FALSE(w->button(QWizard::NextButton)->isEnabled());
}

TEST(ModelLoading, AMeshWithoutFiniteExtentsIsAFailedLoad)
{
    // A binary STL whose one facet has an infinite corner: every size taken
    // from it would be infinite, so it is not a model.
    StlShape poisoned = meshOf({triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})});
    // Set after the mesh is built, directly on the corner. Infinity is a valid value in the 32-bit
    // floats of a binary STL, so it survives the writing and reaches the reader.
    poisoned.facets[0].vertex[2].z = std::numeric_limits<double>::infinity();
    const QString path = writeModel(QStringLiteral("poisoned.stl"), poisoned);
    ASSERT_FALSE(path.isEmpty());
    StlImportWizard w(StlImportWizard::ModelSlicing);
    // Runs before any BoxAnswerer exists: fileOpen reports by its return value alone, and the
    // message comes from fileChosen.
    EXPECT_FALSE(w.fileOpen(path));
    BoxAnswerer boxes;
    w.fileName = path;
    w.fileChosen();
    // One box for fileChosen shows that the failure inside the reader is not announced a second
    // time.
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_TRUE(boxes.seen[0].startsWith("Format Error|"));
    EXPECT_EQ(w.currentSlice, nullptr);
}

TEST(ModelLoading, OnlyA3mfSetsTheMillimetreFlag)
{
    // A tetrahedron of 30 x 20 x 10 millimetres, the smallest closed body. Its sizes differ, so a
    // mixed-up axis would show in the size edit.
    const QByteArray model =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<model unit=\"millimeter\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
        " <resources><object id=\"1\" type=\"model\"><mesh>\n"
        "  <vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"30\" y=\"0\" z=\"0\"/>"
        "<vertex x=\"0\" y=\"20\" z=\"0\"/><vertex x=\"0\" y=\"0\" z=\"10\"/></vertices>\n"
        "  <triangles><triangle v1=\"0\" v2=\"2\" v3=\"1\"/><triangle v1=\"0\" v2=\"1\" v3=\"3\"/>"
        "<triangle v1=\"0\" v2=\"3\" v3=\"2\"/><triangle v1=\"1\" v2=\"2\" v3=\"3\"/></triangles>\n"
        " </mesh></object></resources>\n"
        " <build><item objectid=\"1\"/></build>\n"
        "</model>\n";
    const QString threeMf = QDir::temp().filePath(QStringLiteral("tetra.3mf"));
    // A 3MF file is a zip package whose model part is stored by convention under this name.
    ASSERT_TRUE(TestZip::write(threeMf, {TestZipEntry("3D/3dmodel.model", model)}));
    const QString obj = QDir::temp().filePath(QStringLiteral("tri.obj"));
    {
        QFile f(obj);
        // The block ends before the load so that the file object closes and the text is on disk.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    }
    const QString stl = writeModel(QStringLiteral("tri.stl"), boxMesh(0, 0, 0, 1, 1, 1));
    // One wizard reads all four files, since the flag has to be cleared by a later load and not
    // merely start out false.
    StlImportWizard w(StlImportWizard::ModelSlicing);
    struct Row {
        QString path;
        bool mm;
    };
    // The 3MF comes before each of the other formats, so a flag left over from it would be caught
    // both for the STL and for the OBJ.
    for (const Row& r : {Row{threeMf, true}, Row{stl, false}, Row{threeMf, true}, Row{obj, false}}) {
        ASSERT_TRUE(w.fileOpen(r.path)) << r.path.toStdString();
        EXPECT_EQ(w.modelInMm, r.mm) << r.path.toStdString();
    }
    // Loaded through the wizard, a 3MF is guessed to be in millimetres.
    auto loaded = loadedFrom(StlImportWizard::ModelSlicing, threeMf);
    // The wizard now works in design units of millimetres.
    EXPECT_EQ(loaded->designUnits, "millimeters");
    // The size is shown in inches unless the output unit is changed: 30 / 25.4 gives 1.181.
    EXPECT_EQ(loaded->ui.xSizeEdit->text(), QString::number(30 / 25.4, 'f', 3));
}

TEST(ModelLoading, TheLastFolderIsKeptPerMode)
{
    struct Row {
        StlImportWizard::Mode mode;
        const char* key;
        const char* name;
    };
    for (const Row& r : {Row{StlImportWizard::ModelSlicing, "/startwizard/prev_stl_path", "sliced.stl"},
                         Row{StlImportWizard::Dragster, "/startwizard/prev_co2_path", "body.stl"}}) {
        // The two modes get different file names, so a path stored under the wrong key could not
        // pass by chance.
        const QString path = writeModel(QString::fromLatin1(r.name), boxMesh(0, 0, 0, 2, 1, 1));
        auto w = loadedFrom(r.mode, path);
        ASSERT_NE(w->currentSlice, nullptr);
        // Opened after the load, to read what the wizard has stored by then.
        TykSettings settings(QStringLiteral("Board Editor"));
        // The setting keeps the whole path of the file, while getLastDir answers with its folder
        // only.
        EXPECT_EQ(settings.value(QString::fromLatin1(r.key)).toString(), QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(
            settings.getLastDir(r.mode == StlImportWizard::Dragster ? TykSettings::Co2 : TykSettings::Model),
            QFileInfo(path).absolutePath());
    }
}

TEST(ModelLoading, ScalesOutOfSyncWithTheAspectLockHoldNext)
{
    // X and Y are equal and Z is not, but the lock compares the scales and not the sizes, so the
    // untouched box is in step.
    auto w = loadedBox(StlImportWizard::ModelSlicing, 2, 2, 3);
    ASSERT_TRUE(shown(*w));
    ASSERT_TRUE(w->button(QWizard::NextButton)->isEnabled());
    // Written straight into the member. Going through the edit would scale all axes together under
    // the lock and never get them out of step.
    w->scaleZ = 2;
    // Choosing the mode runs the check again. The factors are now 1, 1 and 2, so all three edits
    // are marked.
    w->setAspectRatio(StlImportWizard::AllLocked);
    for (QLineEdit* e : {w->ui.xScaleEdit, w->ui.yScaleEdit, w->ui.zScaleEdit})
        EXPECT_TRUE(red(e)) << e->objectName().toStdString();
    EXPECT_EQ(w->ui.errorLabel->text(), "<font color=\"red\">Scales are out of sync with aspect mode</font>");
    EXPECT_FALSE(w->button(QWizard::NextButton)->isEnabled());
    // X and Y locked: only those two would be out of step, and they are not.
    w->scaleX = 3;
    // X is now 3 and Y still 1, so the pair tied by this lock differs and both edits are marked. Z
    // may keep its 2, because this mode leaves it free.
    w->setAspectRatio(StlImportWizard::XYLocked);
    EXPECT_TRUE(red(w->ui.xScaleEdit));
    EXPECT_TRUE(red(w->ui.yScaleEdit));
    EXPECT_FALSE(red(w->ui.zScaleEdit));
    EXPECT_FALSE(w->button(QWizard::NextButton)->isEnabled());
    // With nothing locked no factors are compared, and the same 3, 1 and 2 are accepted.
    w->setAspectRatio(StlImportWizard::NoneLocked);
    for (QLineEdit* e : {w->ui.xScaleEdit, w->ui.yScaleEdit, w->ui.zScaleEdit})
        EXPECT_FALSE(red(e));
    EXPECT_EQ(w->ui.errorLabel->text(), "");
    EXPECT_TRUE(w->button(QWizard::NextButton)->isEnabled());
}

TEST(ModelLoading, TheDragsterBlankLimitsInInches)
{
    struct Row {
        double x, y, z;
        const char* message;
    };
    // Height passes at 2.7 and fails at 2.75; depth passes at 1.6 and fails at 2. The last two
    // rows are the same body lying differently, so the check goes by the sorted sizes and not by
    // the axes.
    const Row rows[] = {
        {13, 2, 1, "<font color=\"red\">Too Long for Import</font>"},
        {11, 3, 2, "<font color=\"red\">Too High and Deep for Import</font>"},
        {11, 2.75, 1, "<font color=\"red\">Too High for Import</font>"},
        {13, 3, 2, "<font color=\"red\">Too Long and High and Deep for Import</font>"},
        {1.6, 11, 2.7, "No issues found"},
        {11, 2.7, 1.6, "No issues found"},
    };
    for (const Row& r : rows) {
        auto w = loadedBox(StlImportWizard::Dragster, r.x, r.y, r.z);
        // The limits are in inches, so the rows mean what they say only while the unit is guessed
        // as inches for every box.
        ASSERT_EQ(w->designUnits, "inches");
        ASSERT_TRUE(shown(*w));
        // Derived from the message, so that the label and the Next button cannot be expected to
        // disagree.
        const bool fits = QString::fromLatin1(r.message) == "No issues found";
        EXPECT_EQ(w->ui.errorLabel->text(), r.message) << r.x << " x " << r.y << " x " << r.z;
        EXPECT_EQ(w->button(QWizard::NextButton)->isEnabled(), fits) << r.x << " x " << r.y << " x " << r.z;
        // The size edit keeps the axis as loaded even when the check matches the sizes in another
        // order: the fifth row still shows 1.600 for x.
        EXPECT_EQ(w->ui.xSizeEdit->text(), QString::number(r.x, 'f', 3));
    }
}

TEST(ModelLoading, RotaryModeLeavesThePieceAsItWas)
{
    // Off the origin, so that the centring of rotary mode moves it.
    auto w = loadedBox(StlImportWizard::ModelSlicing, 2, 1, 1.5);
    ASSERT_TRUE(shown(*w));
    w->next();
    ASSERT_EQ(w->currentId(), StlImportWizard::AdjustPage);
    // A text snapshot of the facets, since the shape itself is changed in place by the switch.
    const QStringList before = facetsOf(*w->currentSlice->data->shape);
    w->ui.rotaryPushButton->click();
    ASSERT_TRUE(w->rotaryMode);
    EXPECT_NE(facetsOf(*w->currentSlice->data->shape), before) << "centred in the stock";
    EXPECT_EQ(w->ui.rotaryPushButton->toolTip(), "Switch to planar mode");
    EXPECT_EQ(w->ui.slicePushButton->toolTip(), "Export Rotary");
    EXPECT_FALSE(w->adjustView->showPlane());
    EXPECT_TRUE(w->adjustView->showCylinder());
    // Completes the pending recalculation now, because the state of the slice button is settled
    // only after it.
    w->finishTimer();
    EXPECT_TRUE(w->ui.slicePushButton->isEnabled()) << "the plane is hidden, the export is not";
    // In rotary mode the export replaces slicing and there is no further page, so Finish is the
    // one navigation button left.
    EXPECT_TRUE(w->button(QWizard::FinishButton)->isVisible());
    EXPECT_TRUE(w->button(QWizard::FinishButton)->isEnabled());
    for (QWizard::WizardButton b : {QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton})
        EXPECT_FALSE(w->button(b)->isVisible()) << int(b);
    w->ui.rotaryPushButton->click();
    ASSERT_FALSE(w->rotaryMode);
    // The copy kept for the way back is released once it has been used.
    EXPECT_EQ(w->rotaryBackup, nullptr);
    // The comparison is exact. Moving the centred piece back by the same distance could miss it
    // through rounding.
    EXPECT_EQ(facetsOf(*w->currentSlice->data->shape), before);
    EXPECT_EQ(w->ui.rotaryPushButton->toolTip(), "Switch to rotary mode");
    EXPECT_EQ(w->ui.slicePushButton->toolTip(), "Slice Model");
    EXPECT_TRUE(w->adjustView->showPlane());
    EXPECT_TRUE(w->button(QWizard::NextButton)->isVisible());
}

TEST(ModelLoading, TheRepairRestartsTheTreeOverTheRepairedMesh)
{
    // A unit cube whose corners each facet carries with its own small error,
    // well inside 1/128 inch.
    StlShape cube = boxMesh(0, 0, 0, 1, 1, 1);
    // The seed is fixed, so each run gets the same errors.
    QRandomGenerator jitter(145);
    for (StlFile::Facet& f : cube.facets)
        for (P3& p : f.vertex) {
            // Each coordinate moves by at most 0.0005, so two copies of a corner differ by no more
            // than 0.001 along an axis, against the 0.0078 of 1/128 inch.
            p.x += (jitter.generateDouble() - 0.5) * 1e-3;
            p.y += (jitter.generateDouble() - 0.5) * 1e-3;
            p.z += (jitter.generateDouble() - 0.5) * 1e-3;
        }
    auto w = loadedFrom(StlImportWizard::ModelSlicing, writeModel(QStringLiteral("jitter.stl"), cube));
    ASSERT_NE(w->currentSlice, nullptr);
    // A second root that the repair must clear away.
    new StlSliceItem(w->ui.stlDragListView, &w->model, StlSliceData::Section);
    ASSERT_EQ(w->ui.stlDragListView->topLevelItemCount(), 2);
    // isHidden reads the button's own flag. isVisible would be false here in any case, as the
    // wizard is not shown.
    EXPECT_TRUE(w->ui.repairPushButton->isHidden());
    // Called as a slot, because the button is hidden for this model.
    w->on_repairPushButton_clicked();
    ASSERT_EQ(w->ui.stlDragListView->topLevelItemCount(), 1);
    // The repair builds a new root, so the current slice has to be moved to it; a pointer to an
    // old item would be left dangling.
    EXPECT_EQ(w->currentSlice, w->ui.stlDragListView->topLevelItem(0));
    EXPECT_EQ(w->currentSlice->text(0), "jitter");
    const StlShape& piece = *w->currentSlice->data->shape;
    // The piece and the working model must carry the same repaired mesh, or later turns and
    // scalings would act on two different bodies.
    EXPECT_EQ(facetsOf(piece), facetsOf(w->workingModel));
    // Joining the corners must not cost a facet, as it would if two corners of one triangle fell
    // together.
    EXPECT_EQ(piece.facets.size(), 12);
    // The corners now coincide: eight distinct points.
    QSet<QString> corners;
    // Seventeen significant digits tell any two different doubles apart, so only identical corners
    // share an entry. The 36 corners of 12 facets shrink to 8.
    for (const StlFile::Facet& f : piece.facets)
        for (const P3& p : f.vertex)
            corners
                << QStringLiteral("%1 %2 %3").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);
    EXPECT_EQ(corners.size(), 8);
}

TEST(ModelLoading, EditColouringReadsOnItsBackground)
{
    QLineEdit edit;
    setEditBackground(&edit, Qt::red);
    // The inactive group is checked as well, because the colour must also show while the edit has
    // no focus.
    EXPECT_EQ(edit.palette().color(QPalette::Inactive, QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::white)) << "11 x 255 is below 4096";
    EXPECT_TRUE(edit.autoFillBackground());
    setEditBackground(&edit, Qt::yellow);
    // Yellow falls on the other side of the threshold and needs dark text.
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::black));
    const QPalette app = QGuiApplication::palette();
    // With the application's own base colour the text colour comes from the application's palette
    // as well and is not chosen by brightness, so an edit that is no longer marked looks like any
    // other.
    setEditBackground(&edit, app.color(QPalette::Base));
    EXPECT_EQ(edit.palette().color(QPalette::Text), app.color(QPalette::Text));
}
