// The slicing workspace file: its bytes worked out by hand, the round trip of
// a sliced model, older and newer versions, unit texts no combo knows, the
// file name, cancelled and failing saves that must keep the last good file,
// cut-short files that must leave the wizard as it was, and hostile trees.
#include "SlicerTestSupport.h"

#include "core/Fio.h"
#include "mainwindow/ScriptedPrompts.h"
#include "support/FileSizeLimit.h"
#include "mesh/MeshProgress.h"
#include "slicer/SliceController.h"
#include "slicer/SliceWorkspace.h"
#include "slicer/StlCheckListItem.h"
#include "slicer/StlImportWizard.h"
#include "slicer/StlSliceItem.h"
#include "slicer/StlUndoStack.h"
#include "widgets/Cursors.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A progress that reports a cancel from the start.
class CancelledProgress : public MeshProgress {
public:
    int maximum() const override { return 100; }
    int value() const override { return 0; }
    // Drops what the writer reports, so value() stays 0 and the cancel is the one thing a writer
    // can learn from this object.
    void setValue(int) override {}
    bool wasCanceled() const override { return true; }
};

// A file that can't be opened gives the same empty array as an empty file, so callers compare the
// result with known content or a minimum size.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so a test can reuse one name for many contents, as the
// loop over short.sws does. A short write gives false.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs the writer against memory instead of a file and closes the Fio before the bytes are handed
// back. A writer that returns false fails the test, but the bytes so far are still returned, since
// a fatal ASSERT can't be used in a function with a return value.
QByteArray recordBytes(const std::function<bool(Fio*)>& writer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(writer(&fio));
    fio.close();
    return bytes;
}

// QBuffer wants a non-const array, hence the copy; the caller's bytes stay as they are for the
// next try.
bool readBytes(const QByteArray& bytes, SliceWorkspace* ws)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    return ws->read(&fio, nullptr);
}

class Workspace : public ::testing::Test {
public:
    // A fatal failure in SetUp() keeps the test body from running, so no test goes on without a
    // usable directory.
    void SetUp() override
    {
        initCursors();
        ASSERT_TRUE(dir.isValid());
    }

    // The default "box.stl" turns up in the saved file as the model name "box", without its
    // suffix.
    std::unique_ptr<StlImportWizard> loaded(const StlShape& mesh, const QString& name = QStringLiteral("box.stl"))
    {
        auto w = slicingWizard(mesh, name);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // A wizard that has read the workspace at `path` (null when it refused).
    std::unique_ptr<StlImportWizard> resumed(const QString& path)
    {
        // The wizard is handed over only once load() has succeeded; a refused one is destroyed
        // here. A test that wants to see the state after a refused load has to call load() on a
        // wizard of its own.
        auto w = std::make_unique<StlImportWizard>(StlImportWizard::ModelSlicing);
        return w->load(path, nullptr) ? std::move(w) : nullptr;
    }
    // Depth is measured downwards from the plane controller's upper limit, so a depth of 1 puts
    // the plane at upperLimit - 1. The kind of cut and the height are set first, because
    // takeSlice() acts on the current settings.
    static void cut(StlImportWizard& w, double depth, bool bisect)
    {
        w.planeController->setSection(bisect);
        w.adjustView->setPlaneHeight(w.planeController->upperLimit - depth);
        w.takeSlice();
    }
    // Every piece in tree order: name, kind, flags, export marks, angles, facets.
    static QStringList pieces(StlImportWizard& w)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(w.ui.stlDragListView); *it; ++it) {
            auto* item = dynamic_cast<StlSliceItem*>(*it);
            const StlSliceData* d = item->data;
            int depth = 0;
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
                ++depth;
            out << QStringLiteral("%1%2 type=%3 drag=%4 drop=%5 export=%6 twoSided=%7 spin=%8 tilt=%9 facets=%10 "
                                  "thumb=%11x%12")
                       .arg(QString(depth, u'-'), item->text(0))
                       .arg(d->type)
                       .arg(bool(item->flags() & Qt::ItemIsDragEnabled))
                       .arg(bool(item->flags() & Qt::ItemIsDropEnabled))
                       .arg(d->exportFlag)
                       .arg(d->twoSided)
                       .arg(d->spin)
                       .arg(d->tilt)
                       .arg(d->shape ? d->shape->facets.size() : -1)
                       .arg(d->thumbnail.width())
                       .arg(d->thumbnail.height());
        }
        return out;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // GoogleTest makes a new fixture for each test, so each gets its own directory, removed with
    // it, and file names can't collide between tests.
    QTemporaryDir dir;
};

} // namespace

TEST_F(Workspace, AnUnslicedModelsBytesAsWorkedOutByHand)
{
    auto w = loaded(boxMesh(0, 0, 0, 2, 2, 3));
    ASSERT_EQ(w->writeWorkspace(path(QStringLiteral("plain.sws")), nullptr), StlImportWizard::WorkspaceWritten);
    const QByteArray bytes = readAll(path(QStringLiteral("plain.sws")));
    // Integers are big-endian: 0x18 is 24. A text is a two-byte length and then its bytes, so 0003
    // 626f78 is "box". Fractional numbers are stored as such texts too: 0004 302e3735 is "0.75",
    // four characters. Any change to the order or width of a field shows up here.
    const QByteArray head = QByteArray::fromHex("53544c77"          // "STLw"
                                                "00000002"          // version
                                                "00000018"          // 12 facets of the model, 12 of the root
                                                "0003626f78"        // "box"
                                                "000131000131000131" // the scales "1", "1", "1"
                                                "0000"              // all axes locked
                                                "000131"            // factor "1"
                                                "0002696e"          // "in"
                                                "0006696e63686573"  // "inches"
                                                "00000001"          // section counter
                                                "00000001"          // slice counter
                                                "0004302e3735"      // default plane "0.75"
                                                "53544c7300000001"  // the model's mesh record
    );
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(bytes.left(head.size()).toHex(), head.toHex());
    // After the model: the tree record with its root, an item of version 2
    // that can be dragged and dropped on.
    const QByteArray tree = QByteArray::fromHex("53544c7600000001000000014974656d000000020003");
    // The offset is searched for rather than computed, because the model's mesh record of
    // unspecified length lies in between. The second search makes sure that the match is the only
    // one.
    const qsizetype at = bytes.indexOf(tree);
    ASSERT_GT(at, head.size());
    EXPECT_EQ(bytes.indexOf(tree, at + 1), -1);
    // Output flags 1 (exported, one-sided), then the name.
    EXPECT_EQ(bytes.mid(at + tree.size(), 9).toHex(), "000000010003626f78");

    auto back = resumed(path(QStringLiteral("plain.sws")));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->sliced);
    EXPECT_EQ(pieces(*back), pieces(*w));
}

TEST_F(Workspace, ASlicedModelComesBackWithItsWholeTree)
{
    auto w = loaded(boxMesh(0, 0, 0, 2, 2, 3));
    // The two cuts have to leave the root with at least three children, since the pieces at 1 and
    // 2 are changed below.
    cut(*w, 1, false);
    cut(*w, 1, true);
    // Names beyond ASCII, output marks, angles, a piece without a thumbnail.
    StlSliceItem* section = dynamic_cast<StlSliceItem*>(w->ui.stlDragListView->topLevelItem(0)->child(1));
    ASSERT_NE(section, nullptr);
    section->setText(0, QStringLiteral("Rücken ☃"));
    section->data->twoSided = true;
    section->data->exportFlag = false;
    // Both angles are exact in binary and short in decimal, so neither the file nor the formatting
    // in pieces() may round them.
    section->data->spin = -12.5;
    section->data->tilt = 33.25;
    auto* last = dynamic_cast<StlSliceItem*>(w->ui.stlDragListView->topLevelItem(0)->child(2));
    last->data->thumbnail = QImage();
    w->planeController->setDefaultPlane(0.5);
    // Taken after the edits above, so the list holds the changed name, marks and angles that the
    // file has to bring back.
    const QStringList before = pieces(*w);

    ASSERT_EQ(w->writeWorkspace(path(QStringLiteral("cut.sws")), nullptr), StlImportWizard::WorkspaceWritten);
    auto back = resumed(path(QStringLiteral("cut.sws")));
    ASSERT_TRUE(back);
    QStringList expected = before;
    // A missing thumbnail doesn't come back as missing but as a 32 x 32 picture, white as checked
    // below. The piece changed was child 2, the last in tree order, so the last line is the one to
    // adapt.
    expected.last().replace(QStringLiteral("thumb=0x0"), QStringLiteral("thumb=32x32"));
    EXPECT_EQ(pieces(*back), expected);
    auto* white = dynamic_cast<StlSliceItem*>(back->ui.stlDragListView->topLevelItem(0)->child(2));
    EXPECT_EQ(white->data->thumbnail.pixel(5, 5), 0xFFFFFFFFu);
    auto* shown = dynamic_cast<StlSliceItem*>(back->ui.stlDragListView->topLevelItem(0)->child(0));
    // Images in different formats compare as unequal even when they look the same, so both sides
    // are brought to one format first.
    EXPECT_EQ(shown->data->thumbnail.convertToFormat(QImage::Format_ARGB32),
              dynamic_cast<StlSliceItem*>(w->ui.stlDragListView->topLevelItem(0)->child(0))
                  ->data->thumbnail.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(back->sliced);
    EXPECT_EQ(back->sectionCounter, w->sectionCounter);
    EXPECT_EQ(back->sliceCounter, w->sliceCounter);
    EXPECT_DOUBLE_EQ(back->planeController->defaultDepth, 0.5);
    EXPECT_EQ(facetsOf(back->model), facetsOf(w->model)) << "the model as read, unscaled";
    EXPECT_EQ(back->currentSlice, back->ui.stlDragListView->topLevelItem(0));
    // The two cuts can't be undone after a reload: the resumed wizard starts with an empty
    // history.
    EXPECT_EQ(back->sliceHistory->count(), 0);
}

TEST_F(Workspace, ScalesAndTheAspectLockComeBack)
{
    auto w = loaded(boxMesh(0, 0, 0, 1, 2, 3));
    // With no axis locked, the new Y scale stays on Y. The box has three different sides, so a
    // mix-up of axes would show.
    w->setAspectRatio(StlImportWizard::NoneLocked);
    w->ui.yScaleEdit->setText(QStringLiteral("2"));
    // setText() doesn't emit editingFinished, so the slot is called by hand to make the wizard
    // take over the value.
    w->on_yScaleEdit_editingFinished();
    ASSERT_EQ(w->writeWorkspace(path(QStringLiteral("scaled.sws")), nullptr), StlImportWizard::WorkspaceWritten);
    auto back = resumed(path(QStringLiteral("scaled.sws")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->aspectMode, StlImportWizard::NoneLocked);
    EXPECT_DOUBLE_EQ(back->scaleY, 2);
    EXPECT_EQ(back->ui.yScaleEdit->text(), "2.000");
    // The box is 2 deep in Y and the scale is 2, so the working model measures 4 while the stored
    // model keeps 2.
    EXPECT_NEAR(back->workingModel.maxY - back->workingModel.minY, 4, 1e-9) << "the working model is scaled";
    EXPECT_NEAR(back->model.maxY - back->model.minY, 2, 1e-9) << "the model is not";
}

TEST_F(Workspace, VersionOneLoadsLockedAndDraggableAndVersionThreeIsRefused)
{
    const StlShape box = boxMesh(0, 0, 0, 1, 1, 1);
    QImage white(32, 32, QImage::Format_ARGB32);
    white.fill(0xFFFFFFFF);
    // Lays the fields out as version 1 has them. Compared with version 2, two short values are
    // absent: the axis lock after the three scales, and the drag and drop flags after the item's
    // version. The count of 24 is 12 facets for the model and 12 for the root. The final zero is
    // the root's child count.
    const auto file = [&](int version) {
        return recordBytes([&](Fio* fio) {
            return fio->writeInt(SliceWorkspace::Magic) && fio->writeInt(version) && fio->writeInt(24) &&
                   fio->writeString(QStringLiteral("old")) && fio->writeFloat(1) && fio->writeFloat(1) &&
                   fio->writeFloat(1) && fio->writeFloat(1) && fio->writeString(QStringLiteral("in")) &&
                   fio->writeString(QStringLiteral("inches")) && fio->writeInt(4) && fio->writeInt(5) &&
                   fio->writeFloat(0.75) && box.save(fio, nullptr) && fio->writeInt(SliceWorkspace::TreeMagic) &&
                   fio->writeInt(1) && fio->writeInt(1) && fio->writeInt(SliceWorkspace::ItemMagic) &&
                   fio->writeInt(1) && fio->writeInt(1) && fio->writeString(QStringLiteral("old")) &&
                   fio->writeImage(white) && box.save(fio, nullptr) && fio->writeInt(0) && fio->writeFloat(0) &&
                   fio->writeFloat(0) && fio->writeInt(0);
        });
    };
    ASSERT_TRUE(writeAll(path(QStringLiteral("v1.sws")), file(1)));
    auto back = resumed(path(QStringLiteral("v1.sws")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->aspectMode, StlImportWizard::AllLocked);
    // The file holds 4 and 5, two different values, so counters read in the wrong order would be
    // noticed.
    EXPECT_EQ(back->sectionCounter, 4);
    EXPECT_EQ(back->sliceCounter, 5);
    QTreeWidgetItem* root = back->ui.stlDragListView->topLevelItem(0);
    EXPECT_TRUE(root->flags() & Qt::ItemIsDragEnabled) << "an item of version 1 has no flags: both set";
    EXPECT_TRUE(root->flags() & Qt::ItemIsDropEnabled);

    QByteArray v3 = file(1);
    // Bytes 4 to 7 are the big-endian version, so changing byte 7 turns 00000001 into 00000003 and
    // leaves everything else alone.
    v3[7] = 3;
    ASSERT_TRUE(writeAll(path(QStringLiteral("v3.sws")), v3));
    EXPECT_FALSE(resumed(path(QStringLiteral("v3.sws"))));
}

TEST_F(Workspace, UnitTextsNoComboKnowsLeaveTheComboAndRecomputeTheFactor)
{
    auto w = loaded(boxMesh(0, 0, 0, 1, 1, 1));
    ASSERT_EQ(w->writeWorkspace(path(QStringLiteral("u.sws")), nullptr), StlImportWizard::WorkspaceWritten);
    SliceWorkspace ws;
    // Reads a valid file back into a SliceWorkspace, so that the rows below can alter three fields
    // and leave the rest intact.
    ASSERT_TRUE(readBytes(readAll(path(QStringLiteral("u.sws"))), &ws));
    struct Row {
        const char* label;
        const char* output;
        const char* design;
        double factor;
        double expected;
        const char* designAfter;
    };
    // The stored factor 99 fits no pair of units, so it shows whether the wizard kept it or worked
    // out its own. With "furlongs" the design combo stays on inches, and inches to mm gives 25.4.
    // With "parsecs" the output stays on inches, and centimeters to inches gives 1 / 2.54, about
    // 0.394.
    const Row rows[] = {
        {"matching texts keep the stored factor", "mm", "inches", 99, 99, "inches"},
        {"an unknown design unit", "mm", "furlongs", 99, 25.4, "inches"},
        {"an unknown output unit", "parsecs", "centimeters", 99, 1.0 / 2.54, "centimeters"},
    };
    for (const Row& row : rows) {
        ws.outputUnits = QString::fromLatin1(row.output);
        ws.designUnits = QString::fromLatin1(row.design);
        ws.conversionFactor = row.factor;
        ASSERT_TRUE(writeAll(path(QStringLiteral("u2.sws")), recordBytes([&](Fio* f) { return ws.write(f, nullptr); })));
        auto back = resumed(path(QStringLiteral("u2.sws")));
        ASSERT_TRUE(back) << row.label;
        EXPECT_NEAR(back->conversionFactor, row.expected, 1e-12) << row.label;
        EXPECT_EQ(back->designUnits, row.designAfter) << row.label;
        EXPECT_EQ(back->ui.selectInUnitsCombo->currentText(), row.designAfter) << row.label;
    }
}

TEST_F(Workspace, TheSaveNamesTheFileAndACancelLeavesNone)
{
    auto w = loaded(boxMesh(0, 0, 0, 1, 1, 1));
    ScriptedPrompts prompts;
    // Answers are used up in order. The first has no suffix and gets ".sws", the second keeps its
    // ".bak", and the third save finds no answer left.
    prompts.answer(path(QStringLiteral("plain")));
    prompts.answer(path(QStringLiteral("other.bak")));
    w->save();
    w->save();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("plain.sws"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("other.bak"))));
    ASSERT_GE(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, "Save STL Workspace");
    w->save(); // no name: nothing
    // The third save did ask for a name; it just wrote nothing without one.
    EXPECT_EQ(prompts.asked.size(), 3);

    CancelledProgress cancel;
    EXPECT_EQ(w->writeWorkspace(path(QStringLiteral("gone.sws")), &cancel), StlImportWizard::WorkspaceCancelled);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gone.sws"))));
    // The two files are the ones saved above, so the cancelled write may leave nothing of its own
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

TEST_F(Workspace, ASaveThatFailsMidWayKeepsThePreviousFileByteForByte)
{
    auto w = loaded(boxMesh(0, 0, 0, 2, 2, 3));
    const QString file = path(QStringLiteral("keep.sws"));
    ASSERT_EQ(w->writeWorkspace(file, nullptr), StlImportWizard::WorkspaceWritten);
    const QByteArray good = readAll(file);
    // The model changes after the good bytes were read, so a save that did replace the file could
    // not go unnoticed.
    cut(*w, 1, false);
    cut(*w, 0.5, false);

    // The disk "fills up" after 1000 bytes: the write fails with EFBIG.
    FileSizeLimit limit(1000);
    // Without a working limit the save would simply succeed and the test would prove nothing about
    // failure.
    ASSERT_TRUE(limit.active());
    const StlImportWizard::WorkspaceWrite result = w->writeWorkspace(file, nullptr);
    // Lifted at once, so that the save alone runs under the limit and the checks below don't.
    limit.lift();
    EXPECT_EQ(result, StlImportWizard::WorkspaceFailed);
    EXPECT_EQ(readAll(file), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.sws"}));

    // The user hears of it.
    ScriptedPrompts prompts;
    prompts.answer(file);
    {
        // The braces end the limit's scope before the results are checked.
        FileSizeLimit again(1000);
        ASSERT_TRUE(again.active());
        w->save();
    }
    // The first prompt asks for the file name, the second is the error message.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].id, 37);
    EXPECT_EQ(prompts.asked[1].text, "File not saved");
    EXPECT_EQ(readAll(file), good);
}

TEST_F(Workspace, EveryCutShortFileFailsAndLeavesTheWizardAsItWas)
{
    auto source = loaded(boxMesh(0, 0, 0, 2, 2, 3));
    cut(*source, 1, false);
    cut(*source, 1, true);
    ASSERT_EQ(source->writeWorkspace(path(QStringLiteral("whole.sws")), nullptr), StlImportWizard::WorkspaceWritten);
    const QByteArray whole = readAll(path(QStringLiteral("whole.sws")));
    SliceWorkspace ws;
    // The whole file has to be readable first; otherwise the failures below would say nothing
    // about the cut.
    ASSERT_TRUE(readBytes(whole, &ws));
    // Tries each length from 0 to one byte short of the whole, in memory and on the reader alone.
    // Even the loss of the last byte must be noticed.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        SliceWorkspace part;
        ASSERT_FALSE(readBytes(whole.left(n), &part)) << n;
    }

    // Differs from the saved file in name, size and cuts, so anything taken over from a half-read
    // file would show in the comparisons below.
    auto w = loaded(boxMesh(0, 0, 0, 1, 1, 1), QStringLiteral("other.stl"));
    cut(*w, 0.5, false);
    const QStringList before = pieces(*w);
    const QString name = w->model.name;
    const double factor = w->conversionFactor;
    const int steps = w->sliceHistory->count();
    // A prime step reaches every field of the head and every record.
    for (qsizetype n = 0; n < whole.size(); n += n < 200 ? 1 : 97) {
        ASSERT_TRUE(writeAll(path(QStringLiteral("short.sws")), whole.left(n)));
        ASSERT_FALSE(w->load(path(QStringLiteral("short.sws")), nullptr)) << n;
        ASSERT_EQ(pieces(*w), before) << n;
        ASSERT_EQ(w->model.name, name) << n;
        ASSERT_EQ(w->conversionFactor, factor) << n;
        // The one cut made in this wizard was a slice, not a bisect, so the section counter still
        // has its starting value of 1.
        ASSERT_EQ(w->sectionCounter, 1) << n;
        ASSERT_EQ(w->sliceHistory->count(), steps) << n;
    }
}

TEST_F(Workspace, HostileTreesAreRefused)
{
    SliceWorkspace ws;
    ws.modelName = QStringLiteral("m");
    ws.outputUnits = QStringLiteral("in");
    ws.designUnits = QStringLiteral("inches");
    ws.hasRoot = true;
    const QByteArray head = recordBytes([&](Fio* f) {
        SliceWorkspace noRoot = SliceWorkspace();
        noRoot.modelName = ws.modelName;
        noRoot.hasRoot = false;
        return noRoot.write(f, nullptr);
    });
    // The head as written says "no root": its last four bytes turn it on.
    QByteArray withRoot = head;
    // The root marker is a big-endian integer at the very end, so setting its lowest byte makes it
    // 1.
    withRoot[withRoot.size() - 1] = 1;
    // One item without its child count. The cases below append the count themselves, which lets
    // them nest items or lie about how many follow.
    const QByteArray item = recordBytes([](Fio* f) {
        StlSliceData data(nullptr, StlSliceData::Section);
        return f->writeInt(SliceWorkspace::ItemMagic) && f->writeInt(2) && f->writeShort(3) &&
               data.saveItem(f, nullptr);
    });
    const auto count = [](int n) { return recordBytes([n](Fio* f) { return f->writeInt(n); }); };

    SliceWorkspace out;
    EXPECT_TRUE(readBytes(withRoot + item + count(0), &out)) << "one plain piece";
    EXPECT_FALSE(readBytes(withRoot + item + count(-1), &out)) << "a negative child count";
    // Claims 2147483647 children and supplies one, so the reader has to give up when the data runs
    // out.
    EXPECT_FALSE(readBytes(withRoot + item + count(0x7fffffff) + item + count(0), &out))
        << "more children than the file holds";
    // A hundred thousand levels, each one item with one child.
    const QByteArray level = item + count(1);
    EXPECT_FALSE(readBytes(withRoot + level.repeated(100000) + item + count(0), &out));
    // The final item is a level too: MaxDepth - 1 wrapping items and that one make a tree exactly
    // MaxDepth deep. One more repetition would go past the limit.
    EXPECT_TRUE(readBytes(withRoot + level.repeated(SliceWorkspace::MaxDepth - 1) + item + count(0), &out))
        << "the deepest tree taken";

    // Without a root the wizard has nothing to show: message 60.
    ASSERT_TRUE(writeAll(path(QStringLiteral("empty.sws")), head));
    // Has to exist before fileChosen() brings up its message box; it records the title and text in
    // seen.
    BoxAnswerer boxes;
    StlImportWizard w(StlImportWizard::ModelSlicing);
    w.fileName = path(QStringLiteral("empty.sws"));
    w.fileChosen();
    EXPECT_EQ(boxes.seen, QStringList({"Load Error|" + w.fileName + " is corrupted or is not a recognized type."}));
    EXPECT_EQ(w.currentSlice, nullptr);
}
