// The model import dialog driven with models made here: the size defaults and
// caps, the refusals, orientation, units, invert, the floor lowering, Finish,
// failed and cancelled loads, and the keys that must not finish it.
#include "MeshDialogsTestSupport.h"

#include "mesh/dialogs/StlImportDialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

// The dialog's private state, as the tests look at it.
struct StlImportDialogProbe {
    static const StlShape& shape(StlImportDialog& d) { return d._shape; }
    static const QString& modelName(StlImportDialog& d) { return d._modelName; }
    static double width(StlImportDialog& d) { return d._width; }
    static double height(StlImportDialog& d) { return d._height; }
    static double depth(StlImportDialog& d) { return d._depth; }
    static void autoLowerToFloor(StlImportDialog& d) { d.autoLowerToFloor(); }
    static bool validateCurrentPage(StlImportDialog& d) { return d.validateCurrentPage(); }
};

namespace {

using Probe = StlImportDialogProbe;

const char* const FormatError = "Format Error|The file you selected is not a valid STL, 3MF or OBJ model.";

QString writeText(const QString& name, const QByteArray& text)
{
    const QString path = QDir::temp().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return QString();
    return path;
}

class ModelImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<StlImportDialog>(nullptr, nullptr, false);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Loads a box of that size (in inches) and shows the relief page.
    void openBox(double w, double h, double d)
    {
        const QString path = writeModel(QStringLiteral("box.stl"), boxMesh(0, 0, 0, w, h, d));
        ASSERT_TRUE(dialog->loadStlFile(path));
        dialog->next();
        ASSERT_EQ(dialog->currentId(), 1);
    }

    void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }

    QString error() const { return dialog->ui.errorTextLabel->text(); }

    std::unique_ptr<StlImportDialog> dialog;
};

TEST_F(ModelImport, ALargeModelKeepsItsSize)
{
    openBox(10, 5, 1);
    // 10 x 128 x 5 x 128 = 819,200 cells: no cap; 10 in is not below 6.
    EXPECT_EQ(dialog->_pattern.width(), 1280 + 2);
    EXPECT_EQ(dialog->_pattern.height(), 640 + 2);
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog->ui.heightEdit->text(), QStringLiteral("5"));
    EXPECT_EQ(dialog->ui.depthEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->_pattern.body->depth, 16384);
    // A flat top: lowering would drop the whole relief, so it stays.
    EXPECT_EQ(dialog->ui.raiseLowerSlider->value(), 0);
}

TEST_F(ModelImport, ASmallModelGrowsToSixInchesWithTheLockButNotItsDepth)
{
    openBox(1, 1, 0.5);
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("6"));
    EXPECT_EQ(dialog->ui.heightEdit->text(), QStringLiteral("6"));
    EXPECT_EQ(dialog->ui.depthEdit->text(), QStringLiteral("0.5"));
    EXPECT_EQ(dialog->_pattern.width(), 768 + 2);
    EXPECT_EQ(dialog->_pattern.height(), 768 + 2);
}

TEST_F(ModelImport, ACallersTargetSizeGoesToTheLargerSide)
{
    struct Row {
        double w, h;
        const char* width;
        const char* height;
    };
    const Row rows[] = {{2, 1, "8", "4"}, {1, 3, "2.667", "8"}, {12, 6, "8", "4"}};
    for (const Row& r : rows) {
        dialog = std::make_unique<StlImportDialog>(nullptr, nullptr, false);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->_targetSize = 8;
        openBox(r.w, r.h, 0.5);
        EXPECT_EQ(dialog->ui.widthEdit->text(), QString::fromLatin1(r.width)) << r.w << " x " << r.h;
        EXPECT_EQ(dialog->ui.heightEdit->text(), QString::fromLatin1(r.height)) << r.w << " x " << r.h;
    }
}

TEST_F(ModelImport, AHugeModelIsCappedInAreaAndDepth)
{
    openBox(100, 100, 100);
    // By area alone s = sqrt(6,000,000 / 163,840,000) = 0.19137, but its
    // 2449.5 x 2449.5 cells make a grid of 2450 x 2450, over the limit: the cap
    // takes the largest factor whose whole cells fit, 2449 a side.
    const double byArea = std::sqrt(6000000.0 / 163840000.0);
    const double s = Probe::width(*dialog) / 100;
    EXPECT_NEAR(s, byArea, 1e-4);
    EXPECT_LE(s * 12800, 2449.0);
    EXPECT_GT(s * 12800, 2448.8);
    EXPECT_NEAR(Probe::depth(*dialog), 100 * 0.02125, 1e-12);
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("19.13"));
    EXPECT_EQ(dialog->ui.depthEdit->text(), QStringLiteral("2.125"));
    ASSERT_TRUE(dialog->_pattern.body) << "the capped relief is made, not refused";
    EXPECT_EQ(dialog->_pattern.width(), 2449 + 2);
    EXPECT_EQ(dialog->_pattern.height(), 2449 + 2);
}

TEST_F(ModelImport, SizesOutsideTheLimitsShowTheirRedMessageAndChangeNothing)
{
    openBox(10, 5, 1);
    struct Row {
        QLineEdit* edit;
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        {dialog->ui.widthEdit, "100", "Pattern Too Large For Import"},
        {dialog->ui.widthEdit, "0.001", "Pattern Too Small For Import"},
        {dialog->ui.depthEdit, "0", "Pattern Too Shallow For Import"},
        {dialog->ui.depthEdit, "3", "Pattern Too Deep For Import"},
    };
    for (const Row& r : rows) {
        type(r.edit, QString::fromLatin1(r.text));
        EXPECT_EQ(error(),
                  QStringLiteral("<font color=\"red\">%1</font>").arg(QString::fromLatin1(r.message)))
            << r.text;
        EXPECT_EQ(dialog->_pattern.width(), 1282) << r.text;
        EXPECT_EQ(Probe::width(*dialog), 10) << r.text;
        EXPECT_EQ(Probe::depth(*dialog), 1) << r.text;
        // Back to a good size for the next row.
        dialog->ui.widthEdit->setText(QStringLiteral("10"));
        dialog->ui.heightEdit->setText(QStringLiteral("5"));
        dialog->ui.depthEdit->setText(QStringLiteral("1"));
    }
    // 10 x 36.62 in is 1280 x 4687.36 cells, under the limit by area, but its
    // whole cells, 1280 x 4688, are not: the rasteriser would refuse it.
    dialog->ui.lockAspectButton->click();
    type(dialog->ui.heightEdit, QStringLiteral("36.62"));
    EXPECT_EQ(error(), QStringLiteral("<font color=\"red\">Pattern Too Large For Import</font>"));
    EXPECT_EQ(Probe::height(*dialog), 5);
    type(dialog->ui.heightEdit, QStringLiteral("36.55"));
    EXPECT_TRUE(error().isEmpty());
    EXPECT_EQ(dialog->_pattern.height(), 4679 + 2);
    type(dialog->ui.heightEdit, QStringLiteral("5"));

    type(dialog->ui.depthEdit, QStringLiteral("0.5"));
    EXPECT_TRUE(error().isEmpty());
    EXPECT_EQ(Probe::depth(*dialog), 0.5);
}

TEST_F(ModelImport, AFaceButtonTurnsFromTheModelAsLoaded)
{
    const QString path = writeModel(QStringLiteral("wedge.stl"), boxMesh(0, 0, 0, 4, 2, 1));
    ASSERT_TRUE(dialog->loadStlFile(path));
    dialog->orient(2);
    const StlShape once = Probe::shape(*dialog);
    dialog->orient(2);
    const StlShape& twice = Probe::shape(*dialog);
    ASSERT_EQ(once.facets.size(), twice.facets.size());
    for (int i = 0; i < once.facets.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(once.facets[i].vertex[k], twice.facets[i].vertex[k]);
    // A quarter turn about x: the 2 in of y now stand along z.
    EXPECT_NEAR(once.maxZ - once.minZ, 2, 1e-9);
    EXPECT_NEAR(once.maxY - once.minY, 1, 1e-9);
    dialog->orient(1);
    EXPECT_NEAR(Probe::shape(*dialog).maxY - Probe::shape(*dialog).minY, 2, 1e-9);
}

TEST_F(ModelImport, CentimetresAreShownAndReadBackThroughTheSingleFactor)
{
    openBox(10, 5, 1);
    dialog->ui.cmRadioButton->click();
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("25.4"));
    EXPECT_EQ(dialog->ui.depthEdit->text(), QStringLiteral("2.54"));
    type(dialog->ui.widthEdit, QStringLiteral("15.24"));
    EXPECT_DOUBLE_EQ(Probe::width(*dialog), 15.24 / 2.5399999618530273);
    EXPECT_NEAR(Probe::width(*dialog), 6.0000001, 1e-7);
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("15.24"));
    dialog->ui.inRadioButton->click();
    EXPECT_EQ(dialog->ui.widthEdit->text(), QStringLiteral("6"));
}

TEST_F(ModelImport, InvertingTwiceRestoresTheReliefAndTheSlider)
{
    openBox(2, 1, 0.5);
    dialog->ui.raiseLowerSlider->setValue(300);
    const Pattern first = dialog->makePattern();
    dialog->doInvert();
    EXPECT_EQ(dialog->ui.raiseLowerSlider->value(), -300);
    dialog->doInvert();
    EXPECT_EQ(dialog->ui.raiseLowerSlider->value(), 300);
    const Pattern again = dialog->makePattern();
    ASSERT_EQ(first.width(), again.width());
    ASSERT_EQ(first.height(), again.height());
    for (int i = 0; i < first.width() * first.height(); ++i)
        ASSERT_EQ(first.body->grid[i], again.body->grid[i]) << i;
}

TEST_F(ModelImport, TheFloorLoweringDropsTheLowestTwoPercent)
{
    struct Row {
        int low, lowCount, high, highCount;
        int expected;
        const char* label;
    };
    // C cells, M the highest, T = C x 0.02; bins h x 511 / M; the first bin
    // whose running sum reaches T is j, and L = j x M / 511.
    const Row rows[] = {
        // 100 cells, T = 2: bin 51100 / 1000 = 51 holds 2, L = 51 x 1000 / 511 = 99.
        {100, 2, 1000, 98, 99, "two low cells of a hundred"},
        // One low cell only: T is reached in the top bin, which would drop all.
        {100, 1, 1000, 99, 0, "the top bin reached"},
        // L below 2 is not worth a lowering: bin 0 reaches T.
        {1, 5, 1000, 95, 0, "the floor level itself"},
    };
    for (const Row& r : rows) {
        std::vector<float> grid;
        grid.insert(grid.end(), size_t(r.lowCount), float(r.low));
        grid.insert(grid.end(), size_t(r.highCount), float(r.high));
        grid.insert(grid.end(), 20, 0.0f); // background is not counted
        dialog->_pattern =
            Pattern(QStringLiteral("known"), 10, int(grid.size() / 10), grid.data(), 0, 0, 0, 0, 0);
        dialog->ui.raiseLowerSlider->setRange(-1000, 1000);
        dialog->ui.raiseLowerSlider->setValue(0);
        Probe::autoLowerToFloor(*dialog);
        EXPECT_EQ(dialog->ui.raiseLowerSlider->value(), r.expected) << r.label;
    }
}

TEST_F(ModelImport, FinishHandsBackTheTrimmedReliefOfTheSizeTyped)
{
    openBox(2, 1, 0.5);
    type(dialog->ui.widthEdit, QStringLiteral("4"));
    type(dialog->ui.depthEdit, QStringLiteral("0.25"));
    EXPECT_EQ(dialog->ui.heightEdit->text(), QStringLiteral("2"));
    dialog->button(QWizard::FinishButton)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(dialog->_pattern.body);
    // 4 x 2 in at 128 cells an inch; the empty margin of the floor rim trimmed.
    EXPECT_EQ(dialog->_pattern.width(), 512);
    EXPECT_EQ(dialog->_pattern.height(), 256);
    EXPECT_NEAR(dialog->_pattern.body->rise, 0.25, 1e-6);
    // The outline lies on the floor level.
    EXPECT_EQ(dialog->_pattern.body->grid[0], 1.0f);
    EXPECT_EQ(dialog->_pattern.body->grid[256 * 512 / 2 + 256], 16384.0f);
}

TEST_F(ModelImport, ACancelledLoadIsAFormatErrorAndLoadsNothing)
{
    // 2,000 facets: a step of one facet, so the cancel is seen at once.
    QList<StlFile::Facet> many;
    for (int i = 0; i < 2000; ++i)
        many.append(triangle({double(i), 0, 0}, {double(i + 1), 0, 0}, {double(i), 1, 1}));
    const QString path = writeModel(QStringLiteral("many.stl"), meshOf(many));
    BoxAnswerer boxes;
    QTimer cancel;
    int cancelled = 0;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QProgressDialog* p : dialog->findChildren<QProgressDialog*>())
            if (p->isVisible() && !p->wasCanceled()) {
                p->cancel();
                ++cancelled;
            }
    });
    cancel.start(0);
    EXPECT_FALSE(dialog->loadStlFile(path));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(boxes.seen, QStringList{QString::fromLatin1(FormatError)});
    EXPECT_TRUE(Probe::modelName(*dialog).isEmpty());
    EXPECT_FALSE(Probe::validateCurrentPage(*dialog)) << "page 0 waits for a model";
}

TEST_F(ModelImport, AFailedSecondLoadKeepsTheFirstModelNameAndRelief)
{
    openBox(10, 5, 1);
    dialog->back();
    ASSERT_EQ(dialog->currentId(), 0);
    const QByteArray facet =
        "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 9 0 0\nvertex 0 9 3\nendloop\nendfacet\n";
    struct Row {
        const char* name;
        QByteArray text;
    };
    const Row rows[] = {
        {"broken.stl", "solid b\n" + facet + "facet normal 0 0 1\nouter loop\nvertex 1 2\n"},
        {"nan.stl",
         "solid n\n" + QByteArray(facet).replace("vertex 9 0 0", "vertex 9 nan 0") + "endsolid n\n"},
        {"empty.stl", "solid e\nendsolid e\n"},
        {"missing.stl", QByteArray()},
    };
    for (const Row& r : rows) {
        const QString path = r.text.isEmpty() ? QDir::temp().filePath(QStringLiteral("absent/none.stl"))
                                              : writeText(QString::fromLatin1(r.name), r.text);
        BoxAnswerer boxes;
        EXPECT_FALSE(dialog->loadStlFile(path)) << r.name;
        EXPECT_EQ(boxes.seen, QStringList{QString::fromLatin1(FormatError)}) << r.name;
        EXPECT_EQ(Probe::modelName(*dialog), QStringLiteral("box")) << r.name;
        EXPECT_EQ(Probe::shape(*dialog).facets.size(), 12) << r.name;
        EXPECT_EQ(Probe::width(*dialog), 10) << r.name;
    }
    dialog->next();
    ASSERT_EQ(dialog->currentId(), 1);
    EXPECT_EQ(dialog->_pattern.width(), 1282);
    EXPECT_EQ(dialog->_pattern.height(), 642);
}

TEST_F(ModelImport, AModelWithoutWidthKeepsItsEditsUnapplied)
{
    // A wall in the xz plane: it loads, but has no extent along y.
    const QString path = writeModel(
        QStringLiteral("wall.stl"),
        meshOf({triangle({0, 0, 0}, {3, 0, 0}, {3, 0, 1}), triangle({0, 0, 0}, {3, 0, 1}, {0, 0, 1})}));
    ASSERT_TRUE(dialog->loadStlFile(path));
    dialog->next();
    ASSERT_EQ(dialog->currentId(), 1);
    EXPECT_FALSE(dialog->_pattern.body) << "nothing to see from above";
    // Unlocked, a height of 2 in with the width kept passes the limits, but
    // no factor stretches a zero extent to it.
    dialog->ui.lockAspectButton->click();
    type(dialog->ui.heightEdit, QStringLiteral("2"));
    const StlShape& shape = Probe::shape(*dialog);
    EXPECT_TRUE(shape.hasFiniteExtents());
    EXPECT_NEAR(shape.maxX - shape.minX, 3, 1e-9);
    EXPECT_EQ(shape.maxY - shape.minY, 0);
    EXPECT_EQ(Probe::height(*dialog), 0);
}

// One line of data/units-facts.txt (written with the packages by make-units.sh): the unit
// the model part states and its vertices' extent in that unit, as Python's XML reader found.
QStringList unitFacts(const QString& package)
{
    QFile file(QStringLiteral(HB_MESHDIALOGS_DATA "/units-facts.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList w = QString::fromUtf8(line).split(QLatin1Char(' '));
        if (w.size() == 7 && w.at(0) == package)
            return w;
    }
    return {};
}

// A 3MF is read in the unit its model states (none means millimetres), and the size
// defaults then apply to the model's real size: under 6 in wide it grows to 6 in with the
// lock (the depth kept), over the area cap it shrinks, and no depth passes 2.125 in.
TEST_F(ModelImport, A3mfIsReadInItsOwnUnitAndTheDefaultsApplyToItsRealSize)
{
    struct Row {
        const char* unit;
        const char* shortName;
        const char* width;
        const char* height;
        const char* depth;
    };
    const Row rows[] = {
        // 40 x 30 x 25 mm is 1.575 x 1.181 x 0.9843 in: widened to 6 in.
        {"millimeter", "mm", "6", "4.5", "0.9843"},
        {"none", "mm", "6", "4.5", "0.9843"},
        // 15.75 x 11.81 x 9.843 in: wide enough, within the area cap, depth capped.
        {"centimeter", "cm", "15.75", "11.81", "2.125"},
        // 40 x 30 in and 1,575 x 1,181 in: both capped to the same area, depth capped.
        {"inch", "in", "22.09", "16.57", "2.125"},
        {"meter", "m", "22.09", "16.57", "2.125"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.unit);
        const QString package = QStringLiteral("units-%1.3mf").arg(QLatin1String(r.unit));
        const QStringList facts = unitFacts(package);
        ASSERT_EQ(facts.size(), 7);
        EXPECT_EQ(facts.at(2), QLatin1String(r.unit));
        dialog = std::make_unique<StlImportDialog>(nullptr, nullptr, false);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ASSERT_TRUE(dialog->loadStlFile(QStringLiteral(HB_MESHDIALOGS_DATA "/") + package));
        dialog->next();
        ASSERT_EQ(dialog->currentId(), 1);
        EXPECT_EQ(dialog->ui.widthEdit->text(), QLatin1String(r.width));
        EXPECT_EQ(dialog->ui.heightEdit->text(), QLatin1String(r.height));
        EXPECT_EQ(dialog->ui.depthEdit->text(), QLatin1String(r.depth));
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileSizeLabel"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QStringLiteral("In the file: %1 x %2 x %3 %4")
                                     .arg(facts.at(4), facts.at(5), facts.at(6), QLatin1String(r.shortName)));
    }
}

TEST_F(ModelImport, AReliefDeeperThanTheBoardIsSaidInWordsUntilItFits)
{
    // The 40 x 30 x 25 mm block with its cylinder, proposed 0.9843 in deep.
    const QString block = QStringLiteral(HB_MESHDIALOGS_DATA "/units-millimeter.3mf");
    const auto note = [this] { return dialog->findChild<QLabel*>(QStringLiteral("depthNoteLabel")); };
    struct Row {
        double thickness;
        const char* depth; // typed after the proposal, or null
        bool centimetres;
        const char* said;  // what the note holds, or null when it is hidden
        const char* label;
    } rows[] = {
        {0.75, nullptr, false, "the relief is 0.9843 in deep and the open board 0.75 in thick", "deeper"},
        {0.75, nullptr, true, "the relief is 2.5 cm deep and the open board 1.905 cm thick", "in centimetres"},
        {0.75, "0.5", false, nullptr, "typed to fit"},
        {1.5, nullptr, false, nullptr, "a thicker board"},
        {0, nullptr, false, nullptr, "no board open"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        dialog = std::make_unique<StlImportDialog>(nullptr, nullptr, false);
        dialog->_boardThickness = r.thickness;
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        ASSERT_TRUE(dialog->loadStlFile(block));
        dialog->next();
        ASSERT_EQ(dialog->currentId(), 1);
        if (r.depth)
            type(dialog->ui.depthEdit, QString::fromLatin1(r.depth));
        if (r.centimetres)
            dialog->ui.cmRadioButton->click();
        ASSERT_TRUE(note());
        if (r.said) {
            EXPECT_TRUE(note()->isVisible());
            EXPECT_TRUE(note()->text().contains(QLatin1String("Deeper than the board")));
            EXPECT_TRUE(note()->text().contains(QLatin1String(r.said))) << qPrintable(note()->text());
        } else {
            EXPECT_FALSE(note()->isVisible()) << qPrintable(note()->text());
        }
    }
}

TEST_F(ModelImport, ReturnAndEnterNeverFinish)
{
    openBox(2, 1, 0.5);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(dialog.get(), key);
        QTest::keyClick(dialog->ui.widthEdit, key);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->currentId(), 1);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
}

} // namespace
