// The drag cursors of selection rectangles come from the shared cursor set.
#include "patterns/dialogs/SelectAreaCursor.h"

#include "widgets/Cursors.h"

#include <gtest/gtest.h>

TEST(SelectAreaCursor, PartsMapToTheSharedCursors)
{
    initCursors();
    const std::pair<int, QCursor*> cases[] = {
        {1, fDiagCursor}, {13, fDiagCursor}, {2, bDiagCursor}, {4, bDiagCursor},  {5, horCursor},
        {26, horCursor},  {7, verCursor},    {8, verCursor},   {0, vertexCursor}, {19, vertexCursor},
    };
    for (auto [code, expected] : cases) {
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(SelectAreaCursor::cursor(SelectArea::Hit{code}), expected) << code;
    }
}
