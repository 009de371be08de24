// The board list's layout order.
#include "dxf/DXFBoardList.h"
#include "dxf/DXFBoard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(DXFBoardList, SortsByMinimumYThenXKeepingTies)
{
    struct Corner {
        double x, y;
    };
    const Corner corners[] = {{5, 3}, {0, 3}, {9, 0}, {0, 3}, {1, -2}};
    std::vector<std::unique_ptr<DXFBoard>> boards;
    DXFBoardList list;
    for (const Corner& c : corners) {
        boards.push_back(
            std::make_unique<DXFBoard>(nullptr, QString(), DoubleRect{c.x, c.y, c.x + 1, c.y + 1}, 0, 0));
        list.append(boards.back().get());
    }
    list.sort();
    // Minimum y decides first: -2, then 0, then the three boards at 3, where x puts 0 before 5.
    // Boards 1 and 3 have equal corners, so only comparing pointers, not coordinates, shows that a
    // tie keeps its append order.
    const std::vector<DXFBoard*> expected{boards[4].get(), boards[2].get(), boards[1].get(), boards[3].get(),
                                          boards[0].get()};
    EXPECT_EQ(std::vector<DXFBoard*>(list.begin(), list.end()), expected);
}

} // namespace
