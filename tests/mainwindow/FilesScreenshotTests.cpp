// The real window opens a saved project with a relief and a vector figure
// through the Open entry, renders it and shows it: the picture is kept in
// the build folder for a look, and the board area must not be one colour.
#include "FilesFixture.h"

#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "patterns/Pattern.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <set>
#include <vector>

TEST_F(FilesTest, OpenedProjectIsRenderedAndShown)
{
    // A dome relief in the middle of the board and a square figure around it.
    {
        std::unique_ptr<Board> board(newBoard());
        constexpr int Side = 512;
        std::vector<float> heights(size_t(Side) * Side);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const double dx = (x - Side / 2) / double(Side / 2), dy = (y - Side / 2) / double(Side / 2);
                const double r = dx * dx + dy * dy;
                heights[size_t(y) * Side + x] = r < 1 ? float(1000 * std::sqrt(1 - r)) : 0.0f;
            }
        const Pattern dome(QStringLiteral("Dome"), Side, Side, heights.data(), 1000, 0, 0, Side, Side * Side);
        new Carving(board.get(), 0, dome, 512, 256, Side, Side, 24);
        auto* square = new Carving(board.get(), 0, Carving::VectorOutline);
        square->name = QStringLiteral("Square");
        for (QPointF p : {QPointF(256, 128), QPointF(1280, 128), QPointF(1280, 896), QPointF(256, 896)}) {
            auto* v = new Vertex(square, Vertex::OutlinePoint, p.x(), p.y());
            square->vertices().append(v);
            v->inList = true;
        }
        square->closed = true;
        square->updateVertices(false);
        QString error;
        ASSERT_TRUE(ProjectFile::save(board.get(), path(QStringLiteral("dome.tvn")), &error)) << error.toStdString();
    }

    MainForm& form = build();
    form.resize(1200, 800);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.fileOpen(path(QStringLiteral("dome.tvn")), true, false, 0, 0));
    BoardWin* view = form.activeWin();
    ASSERT_NE(view, nullptr);
    Board* board = view->board();
    ASSERT_NE(board, nullptr);
    board->waitTasks();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    view->resetView();
    QTest::qWait(200);

    const QImage picture = view->grabFramebuffer();
    ASSERT_FALSE(picture.isNull());
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/opened-project.png");
    EXPECT_TRUE(picture.save(file));
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            colours.insert(picture.pixel(x, y) & 0xFFFFFF);
    EXPECT_GE(colours.size(), 3u) << "board area of one colour: see " << file.toStdString();
    EXPECT_TRUE(messages(43).isEmpty());
}
