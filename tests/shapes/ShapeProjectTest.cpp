// A project holding every profile surface kind: saved as a project file,
// opened again, and each region filled from what was read. HB_SHAPES_SAMPLE
// names a path that also receives the project, to open it in the program.
#include "ShapeFixture.h"

#include "board/ProjectFile.h"
#include "patterns/Pattern.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/RevolveSurface.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/SweepSurface.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace shapetest;

// Fills five regions on one board, saves it with ProjectFile, opens it as a second board and fills
// the regions again from what was read. regionWith sets the surface before genSurfacePattern,
// which fills from it, and hands the carving back to be named. The rail is built in the test
// itself because its mate has to be known first. The boards share no carving, so the mate is
// matched by name.
Carving* regionWith(Carving* c, ProfileSurface* s)
{
    c->region = true;
    c->setSurface(TykPtr<Surface>(s));
    c->genSurfacePattern();
    return c;
}

TEST(ShapeProject, EveryKindIsSavedAndOpened)
{
    // 12 x 8 inches at 128 units per inch.
    auto board = makeBoard(128, 1536, 1024);
    // Profiles put in _profiles by hand stay the test's own. One bead serves both sweeps and the
    // rail, so it is deleted once, at the end.
    Carving* bead = profile({{0, 60}, {20, 0}, {40, 60}});
    Carving* ramp = profile({{0, 60}, {120, 0}, {240, 40}});
    Carving* dome = profile({{0, 0}, {60, 20}, {150, 60}});

    auto* extrude = new ExtrudeSurface();
    extrude->_angle = 37;
    extrude->_depth = 60;
    extrude->_profiles = {ramp};
    regionWith(rectangle(board.get(), 100, 100, 400, 300), extrude)->name = QStringLiteral("Extrude");

    auto* revolve = new RevolveSurface();
    revolve->_depth = 60;
    revolve->_profiles = {dome};
    regionWith(disc(board.get(), 800, 260, 150), revolve)->name = QStringLiteral("Revolve");

    for (Surface::Type type : {Surface::TypeSweepCorner, Surface::TypeSweepRound}) {
        auto* sweep = new SweepSurface();
        sweep->type = type;
        sweep->_depth = 60;
        sweep->_reference = 20;
        sweep->_profiles = {bead};
        const double x = type == Surface::TypeSweepCorner ? 1080 : 1080;
        const double y = type == Surface::TypeSweepCorner ? 100 : 560;
        regionWith(rectangle(board.get(), x, y, 360, 300), sweep)->name =
            QString::fromLatin1(Surface::typeName(type));
    }

    Carving* first = polygon(board.get(), {{120, 560}, {500, 600}, {860, 560}}, false);
    Carving* second = polygon(board.get(), {{120, 900}, {500, 820}, {860, 900}}, false);
    first->name = QStringLiteral("Rail");
    second->name = QStringLiteral("Rail mate");
    // As the profile editor makes it: of its kind with no type set by hand.
    auto* rail = new SweepRailSurface();
    rail->_depth = 60;
    rail->_profiles = {bead};
    // The second rail goes in as the surface's region before setSurface; giving the surface to the
    // first carving then makes it that carving's sweepMate.
    rail->setRegion(second->surfaceCarving(), false);
    first->region = true;
    first->setSurface(TykPtr<Surface>(rail));
    ASSERT_EQ(first->sweepMate, second);
    first->genSurfacePattern();
    ASSERT_TRUE(first->renderPattern.body);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profiles.tvn"));
    QString error;
    ASSERT_TRUE(ProjectFile::save(board.get(), path, &error)) << error.toStdString();
    const QByteArray sample = qgetenv("HB_SHAPES_SAMPLE");
    if (!sample.isEmpty()) {
        // QFile::copy does not overwrite, so an earlier sample has to go first.
        QFile::remove(QString::fromLocal8Bit(sample));
        QFile::copy(path, QString::fromLocal8Bit(sample));
    }

    std::unique_ptr<Board> read(ProjectFile::open(path, &error));
    ASSERT_TRUE(read) << error.toStdString();
    int kinds = 0;
    for (CarvingNode* node : read->rootList(0)) {
        // Only a node of this type may be cast to Carving. The rail mate is a root too but has no
        // surface, so it is passed over and not counted.
        if (node->type != CarvingNode::CarvingNodeType)
            continue;
        auto* c = static_cast<Carving*>(node);
        if (!c->surface || c->surface->type == Surface::TypeNone)
            continue;
        ++kinds;
        auto* profiled = dynamic_cast<ProfileSurface*>(c->surface.get());
        ASSERT_TRUE(profiled) << c->name.toStdString();
        EXPECT_EQ(profiled->_profiles.size(), 1) << c->name.toStdString();
        EXPECT_TRUE(profiled->pattern->body) << "the relief it was saved with: " << c->name.toStdString();
        // A stored body leaves this mark clear. Setting it makes the next call fill from the
        // carvings that were read instead of keeping the stored relief.
        c->surface->regionChanged = true;
        c->genSurfacePattern();
        EXPECT_TRUE(c->renderPattern.body) << c->name.toStdString();
        if (c->surface->type == Surface::TypeSweepRail) {
            ASSERT_TRUE(c->sweepMate);
            EXPECT_EQ(c->sweepMate->name, QStringLiteral("Rail mate"));
        }
    }
    EXPECT_EQ(kinds, 5);
    delete bead;
    delete ramp;
    delete dome;
}

} // namespace
