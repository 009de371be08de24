// The selection summary: which commands are offered for a selection and
// which values its nodes share.
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardHost.h"
#include "board/CarvingInfo.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the window that receives the selection summary. Scene::summary() passes one to
// BoardCarving::updateCarvingInfo and reads back what arrived.
class Host : public BoardHost {
public:
    void untrackTask(const OfflineTask*) override {}
    void setCarvingInfo(Board*, CarvingInfo* info) override
    {
        // The record is copied by value, so the test can go on reading it after the update call
        // has returned, whatever becomes of the one the pointer named.
        summary = *info;
        // Counted so that summary() can tell a single report from none or several; without it, a
        // missing report would look like a default record.
        ++calls;
    }
    CarvingInfo summary;
    int calls = 0;
};

// A board with its own undo history and short builders for the carvings on it. A test makes a
// fresh one for each case, so no selection or flag carries over from one case to the next.
struct Scene {
    explicit Scene(bool editor = false)
        : board(new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Plank"), false, editor, false,
                          false))
    {
        board->setUndo(&history);
    }
    // The board is detached from the history before either is destroyed, so its teardown runs
    // without an undo to record into.
    ~Scene() { board->setUndo(nullptr); }

    // Builds a closed rectangle 128 wide and 64 high, with its top left corner at (x, 100).
    // Callers that place two shapes use x = 100 and x = 400, which leaves a gap between 228 and
    // 400.
    Carving* shape(Carving::Type type, double x, bool select = true)
    {
        auto* c = new Carving(board.get(), 0, type);
        for (QPointF p : {QPointF(x, 100), QPointF(x + 128, 100), QPointF(x + 128, 164), QPointF(x, 164)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->currentCut->setDerivedDepth(32);
        // Pass false for a carving that is to be a group's member or is selected later; otherwise
        // it counts as a selected carving in its own right.
        if (select)
            c->setSelected(true, false);
        return c;
    }
    Carving* relief(double x, bool select = true) { return shape(Carving::PatternCarving, x, select); }
    Carving* outline(double x, bool select = true) { return shape(Carving::VectorOutline, x, select); }
    // A drill is a single vertex with a diameter on its cut, unlike the four-cornered shapes
    // above, and it is always selected.
    Carving* drill(double x, double diameter)
    {
        auto* c = new Carving(board.get(), 0, Carving::Drill);
        c->addVertex(x, 500, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->currentCut->diameter = Dim(diameter);
        c->setSelected(true, false);
        return c;
    }
    // Moves the members into a new group and selects the group. The members' own selection is not
    // touched here, so a member built as selected is passed in that way.
    CarvingGroup* group(const QList<Carving*>& members, bool vector = false)
    {
        CarvingGroup* g = vector ? new CarvingVectorGroup(board.get(), 0, nullptr)
                                 : new CarvingGroup(board.get(), 0, nullptr);
        // A refused move is reported as a test failure, but the loop goes on and the group is
        // still returned.
        for (Carving* c : members)
            EXPECT_TRUE(c->moveTo(g, nullptr));
        g->setSelected(true, false);
        return g;
    }
    // Runs the real summary code over the current selection and returns the result. Each call uses
    // a new host, so the count of one holds however often a test asks.
    CarvingInfo summary()
    {
        Host host;
        BoardCarving::updateCarvingInfo(board.get(), &host);
        EXPECT_EQ(host.calls, 1);
        return host.summary;
    }

    // Declared before the board so that it is destroyed after it: members go in reverse order, and
    // the board holds a pointer to this history until the destructor clears it.
    Undo history{20};
    std::unique_ptr<Board> board;
};

// One case of the table: build fills and selects on a new scene, check looks at the summary taken
// afterwards. The name appears in the failure trace, since the line of a failed check alone does
// not tell the case.
struct Row {
    const char* name;
    bool editor;
    std::function<void(Scene&)> build;
    std::function<void(const CarvingInfo&)> check;
};

TEST(CarvingSummary, OffersAndSharedValuesFollowTheSelection)
{
    const Row rows[] = {
        {"nothing selected", false, [](Scene&) {},
         [](const CarvingInfo& s) {
             // The values are joined with "or" under EXPECT_FALSE, so a single offered command
             // fails the line. The EXPECT_TRUE lines below join with "and" for the same reason.
             EXPECT_FALSE(s.anySelected || s.deleteSelection.offered || s.makeGroup.offered || s.vectorGroup.offered);
             EXPECT_FALSE(s.depth.offered || s.width.offered || s.hide.offered || s.laser.offered);
         }},
        {"one plain relief", false, [](Scene& s) { s.relief(100); },
         [](const CarvingInfo& s) {
             EXPECT_TRUE(s.moveToTop.offered && s.mergeType.offered && s.clipType.offered && s.invert.offered);
             EXPECT_TRUE(s.feather.offered && s.draft.offered && s.dither.offered && s.floorFeather.offered);
             EXPECT_TRUE(s.optLevel.offered && s.angle.offered && s.rotate.offered && s.width.offered);
             EXPECT_TRUE(s.individualBit.offered && s.hasPatternCarvings);
             EXPECT_FALSE(s.featherFlip.offered); // its pattern holds no text
             EXPECT_FALSE(s.routMaxPassDepth.offered || s.cleanPass.offered || s.bit.offered);
             EXPECT_FALSE(s.reverseProfile.offered);
         }},
        {"two cut depths", false,
         [](Scene& s) {
             // Regions have a cut depth of their own.
             Carving* a = s.outline(100);
             Carving* b = s.outline(400);
             a->region = b->region = true;
             a->currentCut->setDerivedDepth(32);
             b->currentCut->setDerivedDepth(64);
         },
         [](const CarvingInfo& s) {
             EXPECT_TRUE(s.depth.offered);
             // When the depths differ, set is cleared but the value is still filled in, so a
             // reader must look at set before taking the value as shared.
             EXPECT_FALSE(s.depth.set);
             EXPECT_DOUBLE_EQ(s.depth.value, 64); // the first in list order, the newest
         }},
        {"a shared feather in inches", false,
         [](Scene& s) {
             s.relief(100)->feather = 32;
             s.relief(400)->feather = 32;
         },
         [](const CarvingInfo& s) {
             EXPECT_TRUE(s.feather.set);
             // The summary gives the feather in inches: 32 units on a board of 128 units to the
             // inch is 32 / 128 = 0.25. The depth in the case above stays in board units.
             EXPECT_FLOAT_EQ(s.feather.value, 0.25f);
         }},
        {"differing flatten flags", false,
         [](Scene& s) {
             s.board->rotary = true; // flattening is a rotary relief's choice
             s.relief(100)->flattened = true;
             s.relief(400);
         },
         [](const CarvingInfo& s) {
             // A flag reports disagreement differently from a depth: set stays true and mixed
             // carries the difference, so set alone does not mean that the carvings agree.
             EXPECT_TRUE(s.flatten.set);
             EXPECT_TRUE(s.flatten.mixed);
             EXPECT_FALSE(s.flatten.value);
         }},
        {"tilt offered for a lone tiltable first carving", false,
         [](Scene& s) {
             // The outline cannot be tilted, and being older it is listed second. The offer
             // therefore rests on the relief at the head of the list.
             s.outline(100);
             Carving* r = s.relief(400); // listed first
             r->hTiltAngle = 0.3f;
             r->vTiltAngle = -0.1f;
         },
         [](const CarvingInfo& s) {
             EXPECT_TRUE(s.tilt.offered);
             // Tilt is counted in steps of a fifth of a degree and halves round away from zero:
             // 0.3 / 0.2 = 1.5 gives 2, and -0.1 / 0.2 = -0.5 gives -1.
             EXPECT_EQ(s.hTilt, 2);
             EXPECT_EQ(s.vTilt, -1);
         }},
        {"a tenth of a degree is one fifth", false, [](Scene& s) { s.relief(100)->hTiltAngle = 0.1f; },
         [](const CarvingInfo& s) {
             EXPECT_TRUE(s.tilt.set);
             // 0.1 / 0.2 = 0.5 rounds up to 1; cutting off the fraction would show a tilted
             // carving as flat.
             EXPECT_EQ(s.hTilt, 1);
             EXPECT_EQ(s.vTilt, 0);
         }},
        {"two tiltable carvings: no tilt", false,
         [](Scene& s) {
             s.relief(100);
             s.relief(400);
         },
         [](const CarvingInfo& s) { EXPECT_FALSE(s.tilt.offered); }},
        {"drills of two diameters", false,
         [](Scene& s) {
             s.drill(100, 32);
             s.drill(400, 16);
         },
         [](const CarvingInfo& s) {
             EXPECT_TRUE(s.radiusIsDiameter && s.radius.offered);
             EXPECT_FALSE(s.radius.set);
             // The drill at 400 was made last, so its 16 is the value shown although the two
             // diameters are not shared.
             EXPECT_DOUBLE_EQ(s.radius.value, 16);
         }},
        {"a plain group then a carving", false,
         [](Scene& s) {
             s.relief(400, true);
             // The member is built unselected, so the selection is the group and the relief at
             // 400. The group must be made last to come ahead of that relief in the list.
             s.group({s.relief(100, false)}); // newest, so listed first
         },
         [](const CarvingInfo& s) { EXPECT_TRUE(s.makePattern.offered); }},
        {"two plain groups", false,
         [](Scene& s) {
             s.group({s.relief(100, false)});
             s.group({s.relief(400, false)});
         },
         [](const CarvingInfo& s) {
             EXPECT_FALSE(s.makePattern.offered);
             EXPECT_FALSE(s.positionGroup.offered);
             EXPECT_TRUE(s.ungroup.offered);
         }},
        {"one plain group alone", false,
         [](Scene& s) {
             s.group({s.relief(100, false), s.relief(400, false)});
         },
         [](const CarvingInfo& s) {
             EXPECT_TRUE(s.positionGroup.offered && s.ungroup.offered && s.makePattern.offered);
             EXPECT_TRUE(s.width.set);
             // The group's width spans both members: from 100 to the right edge of the second at
             // 400 + 128 = 528, which makes 428.
             EXPECT_NEAR(s.width.value, 428, 0.5);
             EXPECT_TRUE(s.centerGroupH.offered);
         }},
        {"a vector group with members", false, [](Scene& s) { s.group({s.outline(100, false)}, true); },
         [](const CarvingInfo& s) {
             EXPECT_TRUE(s.conform.offered && s.vectorGroup.offered && s.makeGroup.offered);
             EXPECT_FALSE(s.makePattern.offered);
         }},
        {"an editor board", true, [](Scene& s) { s.outline(100); },
         [](const CarvingInfo& s) {
             EXPECT_FALSE(s.extrude.offered || s.revolve.offered || s.sweep.offered || s.railSweep.offered);
             EXPECT_FALSE(s.positionGroup.offered);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene(row.editor);
        row.build(scene);
        row.check(scene.summary());
    }
}

// One carving of a kind for the capability table: built on the scene's
// board, unselected; the table selects what it looks at.
struct Kind {
    // The name and the rotary flag together identify a kind in the failure trace, as each name
    // occurs once for a flat and once for a rotary board. make takes x so that two kinds can stand
    // on one board without overlapping.
    const char* name;
    bool rotary;
    std::function<Carving*(Scene&, double x)> make;
};

// Unlike Scene::drill, this leaves the carving unselected and its diameter at whatever the
// constructor gave it.
Carving* point(Scene& s, Carving::Type type, double x)
{
    auto* c = new Carving(s.board.get(), 0, type);
    c->addVertex(x, 500, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    return c;
}

// Lists twelve kinds for a flat board and the same twelve for a rotary one, 24 in all. The flat or
// rotary state is only recorded here; the tests must set it on the board before they call make.
std::vector<Kind> capabilityKinds()
{
    std::vector<Kind> kinds;
    for (bool rotary : {false, true}) {
        // Capturing by reference is sound because add is called only within its own loop pass. The
        // stored make functions capture nothing, so they stay valid after this function returns.
        const auto add = [&](const char* name, std::function<Carving*(Scene&, double)> make) {
            kinds.push_back({name, rotary, std::move(make)});
        };
        add("relief", [](Scene& s, double x) { return s.relief(x, false); });
        add("relief region", [](Scene& s, double x) {
            Carving* c = s.outline(x, false);
            c->region = true;
            return c;
        });
        add("closed vector outline", [](Scene& s, double x) { return s.outline(x, false); });
        add("closed vector outline about a centre", [](Scene& s, double x) {
            Carving* c = s.outline(x, false);
            // The construction point sits at the middle of the rectangle: x + 64 is half of 128,
            // and 132 is halfway between 100 and 164.
            c->addVertex(x + 64, 132, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
            return c;
        });
        add("open vector outline", [](Scene& s, double x) {
            Carving* c = s.outline(x, false);
            c->setAutoClose(false);
            return c;
        });
        add("decorated vector outline", [](Scene& s, double x) {
            Carving* c = s.outline(x, false);
            c->decorated = true;
            return c;
        });
        add("line/arc outline", [](Scene& s, double x) { return s.shape(Carving::OvalOutline, x, false); });
        add("edge rout", [](Scene& s, double x) { return s.shape(Carving::EdgeRout, x, false); });
        add("path", [](Scene& s, double x) { return s.shape(Carving::PathCarving, x, false); });
        add("union", [](Scene& s, double x) { return s.shape(Carving::Union, x, false); });
        add("drill", [](Scene& s, double x) { return point(s, Carving::Drill, x); });
        add("keyhole", [](Scene& s, double x) { return point(s, Carving::Keyhole, x); });
    }
    return kinds;
}

// The field order matters: capabilities() and the pair test fill this with bare brace lists, so
// swapping two fields would compare the wrong answers without a compile error.
struct Capabilities {
    bool extrude, revolve, sweep, flatten;
};

// Asks the carving itself, so the tests hold no list of expected answers per kind. They check that
// the summary agrees with these methods, not that the methods are right.
Capabilities capabilities(Carving* c)
{
    return {c->canExtrude(), c->canRevolve(), c->canSweep(), c->hasFlatten()};
}

void expectOffers(const CarvingInfo& s, const Capabilities& want)
{
    EXPECT_EQ(s.extrude.offered, want.extrude);
    EXPECT_EQ(s.revolve.offered, want.revolve);
    EXPECT_EQ(s.sweep.offered, want.sweep);
    EXPECT_EQ(s.flatten.offered, want.flatten);
}

TEST(CarvingSummary, ProfileAndFlattenOffersAreTheCarvingsOwnCapabilities)
{
    const std::vector<Kind> kinds = capabilityKinds();
    // These record that the table really yields such answers. If no kind could be revolved, swept
    // or flattened, each comparison in the loop would still pass with false on both sides.
    bool extrudeWithoutRevolve = false, revolve = false, sweep = false, flatten = false;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(std::string(kind.name) + (kind.rotary ? " on a rotary board" : " on a flat board"));
        Scene scene;
        scene.board->rotary = kind.rotary;
        Carving* c = kind.make(scene, 100);
        c->setSelected(true, false);
        const Capabilities want = capabilities(c);
        expectOffers(scene.summary(), want);
        extrudeWithoutRevolve = extrudeWithoutRevolve || (want.extrude && !want.revolve);
        revolve = revolve || want.revolve;
        sweep = sweep || want.sweep;
        flatten = flatten || want.flatten;
    }
    // The table reaches both answers of every question.
    EXPECT_TRUE(extrudeWithoutRevolve && revolve && sweep && flatten);
}

// Goes through ordered pairs, including a kind with itself. Both orders are needed because the
// newest carving is listed first, and a summary that looked at the first one alone would pass in
// one order and fail in the other.
TEST(CarvingSummary, ASelectionIsOfferedWhatEveryMemberCanTake)
{
    const std::vector<Kind> kinds = capabilityKinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        for (size_t j = 0; j < kinds.size(); ++j) {
            // Rotary is a property of the board, so a flat kind and a rotary kind cannot share a
            // scene.
            if (kinds[i].rotary != kinds[j].rotary)
                continue;
            SCOPED_TRACE(std::string(kinds[i].name) + " with " + kinds[j].name +
                         (kinds[i].rotary ? " on a rotary board" : ""));
            Scene scene;
            scene.board->rotary = kinds[i].rotary;
            Carving* a = kinds[i].make(scene, 100);
            Carving* b = kinds[j].make(scene, 400);
            a->setSelected(true, false);
            b->setSelected(true, false);
            const Capabilities p = capabilities(a), q = capabilities(b);
            // The expected offer is the "and" of both answers, field by field: a carving that can
            // be extruded beside one that cannot gives no extrude offer.
            expectOffers(scene.summary(), {p.extrude && q.extrude, p.revolve && q.revolve, p.sweep && q.sweep,
                                           p.flatten && q.flatten});
        }
    }
}

TEST(CarvingSummary, LaserSettingsComeFromTheGroupOrShowAsMixed)
{
    {
        Scene s;
        Carving* a = s.outline(100, true);
        CarvingGroup* g = s.group({a});
        g->laserSettings.op = LaserSettings::Cut;
        a->laserSettings.op = LaserSettings::None;
        // The member's own op is None, yet its effective op is not zero once the group has Cut.
        // This guards the setup before the summary is checked.
        ASSERT_NE(a->laserOp(), 0);
        const CarvingInfo info = s.summary();
        EXPECT_TRUE(info.laser.offered);
        // The group is selected and holds the settings itself, so they do not count as inherited,
        // even though its member is selected too.
        EXPECT_FALSE(info.laserInherited);
        EXPECT_FALSE(info.laser.mixed);
    }
    {
        // A carving alone inside a group with settings shows the group's.
        Scene s;
        Carving* a = s.outline(100, false);
        CarvingGroup* g = s.group({a});
        // Scene::group() leaves the group selected; it is deselected so that the member alone
        // makes up the selection.
        g->setSelected(false, false);
        g->laserSettings.op = LaserSettings::Etch;
        a->setSelected(true, false);
        const CarvingInfo info = s.summary();
        EXPECT_TRUE(info.laser.offered);
        EXPECT_TRUE(info.laserInherited);
        EXPECT_EQ(info.laser.value.op, LaserSettings::Etch);
    }
    {
        Scene s;
        Carving* a = s.outline(100, false);
        Carving* b = s.outline(400, false);
        s.group({a, b});
        // The settings are put on the members and none on the group. With Cut on one and Etch on
        // the other there is no single value to show, so the summary marks the laser as mixed.
        a->laserSettings.op = LaserSettings::Cut;
        b->laserSettings.op = LaserSettings::Etch;
        const CarvingInfo info = s.summary();
        EXPECT_TRUE(info.laser.offered);
        EXPECT_TRUE(info.laserInherited);
        EXPECT_TRUE(info.laser.mixed);
    }
}

} // namespace
