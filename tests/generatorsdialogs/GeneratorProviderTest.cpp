// The main window's way to the picture carving: the plaque of the embedded
// page and the relief job handed on.
#include "generators/dialogs/GeneratorDialogsProvider.h"

#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "core/TykSettings.h"
#include "generators/dialogs/PictureCarvingDialog.h"
#include "patterns/Pattern.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace testsupport;

namespace {

// Fixture with a carving dialog embedded in a host dialog, the way the provider meets it: the
// tests hand over just the host and the provider has to find the page inside. The page belongs to
// the host and goes with it.
struct PictureProvider : ::testing::Test {
    void SetUp() override
    {
        // Stored before the page is built, so the page never sees another address.
        TykSettings().setValue(QLatin1String(PictureCarvingDialog::EndpointKey), offlineEndpoint());
        auto* layout = new QVBoxLayout(&host);
        page = new PictureCarvingDialog(&host);
        // A QDialog is a window of its own even with a parent; the plain widget flag turns it into
        // a child that the layout can place.
        page->setWindowFlags(Qt::Widget);
        layout->addWidget(page);
        page->customWidthBox()->setValue(6);
        page->loadImage(solid(50, 80), QStringLiteral("portrait.png"));
    }
    void TearDown() override
    {
        // The starter is static and a test's lambda captures its locals by reference, so it must
        // be removed before another test could call it.
        GeneratorDialogsProvider::setReliefStarter({});
        TykSettings().clear();
    }
    QDialog host;
    PictureCarvingDialog* page = nullptr;
    GeneratorDialogsProvider provider;
};

// Counts the top level of the first face only; nodes nested inside others don't show up here.
int nodeCount(Board* board)
{
    return int(board->rootList(Board::Face0).size());
}

} // namespace

// The expected board is built straight from the page's spec, so the provider must add nothing of
// its own. A host without the page and a null host both give null.
TEST_F(PictureProvider, PlaqueOfTheEmbeddedPage)
{
    std::unique_ptr<Board> board(provider.buildPictureCarving(&host));
    ASSERT_TRUE(board);
    std::unique_ptr<Board> expected(PictureCarving::buildBoard(page->spec()));
    EXPECT_EQ(board->faceWidthUnits(0), expected->faceWidthUnits(0));
    EXPECT_EQ(board->faceHeightUnits(0), expected->faceHeightUnits(0));
    EXPECT_EQ(board->unitsPerInch(), expected->unitsPerInch());
    EXPECT_EQ(nodeCount(board.get()), nodeCount(expected.get()));
    QDialog empty;
    EXPECT_EQ(provider.buildPictureCarving(&empty), nullptr);
    EXPECT_EQ(provider.buildPictureCarving(nullptr), nullptr);
}

// No starter is set here, so the request ends in a log line naming the picture, and the board
// keeps its node count.
TEST_F(PictureProvider, WithoutThePictureReliefNothingStarts)
{
    std::unique_ptr<Board> board(provider.buildPictureCarving(&host));
    const int before = nodeCount(board.get());
    LogCapture log;
    provider.startPictureRelief(&host, board.get());
    EXPECT_TRUE(log.contains(QStringLiteral("portrait.png")));
    EXPECT_EQ(nodeCount(board.get()), before);
}

// The starter only stores the job, which lets the test play the later finish itself: it edits the
// page, places the relief and at last frees the board, all after the job was handed over.
TEST_F(PictureProvider, TheJobPlacesAReliefAsThePlaqueAsks)
{
    page->personBox()->setChecked(true);
    std::unique_ptr<Board> board(provider.buildPictureCarving(&host));
    std::vector<GeneratorDialogsProvider::ReliefJob> jobs;
    GeneratorDialogsProvider::setReliefStarter(
        [&](QWidget*, GeneratorDialogsProvider::ReliefJob job) { jobs.push_back(std::move(job)); });
    provider.startPictureRelief(&host, board.get());
    ASSERT_EQ(jobs.size(), 1u);
    // A reference into the vector, valid because no further job is pushed after this point.
    const GeneratorDialogsProvider::ReliefJob& job = jobs[0];
    EXPECT_TRUE(job.portrait);
    EXPECT_EQ(job.name, QStringLiteral("portrait.png"));
    EXPECT_EQ(job.image.size(), page->aiImage().size());

    // Heights run from 1 to 200 and start over, so no cell is zero and the relief isn't flat.
    std::vector<float> heights(64 * 64);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(1 + i % 200);
    const Pattern relief(QString(), 64, 64, heights.data(), PictureCarving::ReliefScale, 0, 0, 0, 0);
    // Built while the page still says 6 in wide. The width becomes 9 before the job places its
    // relief, so equal sizes below prove that the job kept its own spec.
    std::unique_ptr<Board> direct(PictureCarving::buildBoard(page->spec()));
    ASSERT_TRUE(PictureCarving::placeRelief(direct.get(), page->spec(), relief));
    // The spec is the one of the job's start, whatever the page says later.
    page->customWidthBox()->setValue(9);
    ASSERT_TRUE(job.place(relief));
    ASSERT_EQ(nodeCount(board.get()), nodeCount(direct.get()));
    // Gives the first node of that name, or null when there is none or when it isn't a Carving.
    auto named = [](Board* b, const QString& name) -> Carving* {
        for (CarvingNode* node : b->rootList(Board::Face0))
            if (node->name == name)
                return dynamic_cast<Carving*>(node);
        return nullptr;
    };
    Carving* placed = named(board.get(), QStringLiteral("Picture"));
    Carving* reference = named(direct.get(), QStringLiteral("Picture"));
    ASSERT_TRUE(placed && reference);
    double x0, y0, w0, h0, x1, y1, w1, h1;
    placed->dimensions(&x0, &y0, &w0, &h0);
    reference->dimensions(&x1, &y1, &w1, &h1);
    EXPECT_DOUBLE_EQ(x0, x1);
    EXPECT_DOUBLE_EQ(w0, w1);
    EXPECT_DOUBLE_EQ(h0, h1);

    // A freed plaque takes nothing.
    board.reset();
    EXPECT_FALSE(job.place(relief));
}
