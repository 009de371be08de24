// A compile with nothing to carve cannot write a program; it is told apart
// from one that failed, so a strip without carvings reads as blank.
#include "ScriptFixture.h"

#include "compiler/OperationGenerator.h"

#include <gtest/gtest.h>

#include <functional>

namespace blankcompiletest {

using namespace scriptfx;

TEST(BlankCompile, NothingToCarveIsBlankAFailureIsNot)
{
    OperationGenerator gen;
    Piece::setGenerator(&gen);
    // A scope guard: its deleter does not free gen but uninstalls it, even when an ASSERT leaves
    // the test early. Declared after gen, it runs before gen is destroyed.
    const std::unique_ptr<OperationGenerator, void (*)(OperationGenerator*)> uninstall(
        &gen, [](OperationGenerator*) { Piece::setGenerator(nullptr); });
    auto board = makeBoard();
    auto bit = makeBit(7, 0.25f);
    bit->description.maxDepth = 1.5f;
    bit->description.maxPass = 0.25f;
    bit->description.plungeVel = 0.5f;
    bit->description.vectorVel.vel0 = 2.0f;
    // Zero width is what makes the last row's drilling fail.
    auto noWidth = makeBit(8, 0.0f);

    const struct {
        const char* label;
        std::function<void(Script4&)> add;
        // A failure is the row where both are false: no program, yet not blank.
        bool program, blank;
    } rows[] = {
        {"nothing", [](Script4&) {}, false, true},
        {"a path wholly off the board",
         [&](Script4& s) {
             // Both points have negative x and y, so the path has work in it but none on the
             // board.
             s.vectorBegin(bit.get(), 0, 0);
             s.vectorOptimal(-64, -64, 4, 0);
             s.vectorOptimal(-32, -64, 4, 0);
             s.vectorEnd();
         },
         false, true},
        {"a hole", [&](Script4& s) { s.drill(0, bit.get(), 8, 192, 160, 8, 8); }, true, false},
        {"a hole that cannot be drilled", [&](Script4& s) { s.drill(0, noWidth.get(), 16, 192, 160, 8, 8); },
         false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        for (const bool two : {false, true}) {
            QList<int> times;
            // Without carve times the builder writes both programs.
            Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, two ? nullptr : &times);
            script.addBoard(board.get(), BOARD_FLAT);
            script.addFace(0);
            row.add(script);
            // Checked first because it decides whether multiData or data holds the result.
            ASSERT_EQ(script.twoQualities(), two);
            // The result is fetched before lastCompileBlank is read; that flag is static, so it
            // must be checked before the next pass compiles.
            const bool program = two ? !script.multiData().isEmpty() : !script.data().isEmpty();
            EXPECT_EQ(program, row.program) << two;
            EXPECT_EQ(Script4::lastCompileBlank, row.blank) << two;
        }
    }
}

} // namespace blankcompiletest
