// Undo copies: the changed rectangle, the compressed XOR difference worked
// out by hand, and undo and redo restoring the exact bytes.
#include "patterns/DataCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

TEST(DataCopy, NoChangeStoresTheEmptyRectangle)
{
    std::vector<float> block(12, 3.0f);
    DataCopy copy;
    ASSERT_TRUE(copy.begin(block.data(), 4, 4, 3));
    copy.end();
    EXPECT_EQ(copy.changedRect(), QRect(0, 0, 0, 0));
    EXPECT_FALSE(copy.hasSnapshot());
    EXPECT_FALSE(copy.apply(block.data()));
    EXPECT_EQ(block, std::vector<float>(12, 3.0f));
}

TEST(DataCopy, DifferenceBytesWorkedByHand)
{
    // Three columns, two rows of one-byte elements. Changing (1, 0) from 0x0F
    // to 0xF0 and (2, 1) from 0x01 to 0x03 gives the rectangle (1, 0)-(2, 1)
    // and the XOR rows FF 00, 00 02.
    unsigned char block[6] = {0x10, 0x0F, 0x20, 0x30, 0x40, 0x01};
    DataCopy copy;
    ASSERT_TRUE(copy.begin(block, 1, 3, 2));
    block[1] = 0xF0;
    block[5] = 0x03;
    copy.end();
    EXPECT_EQ(copy.changedRect(), QRect(QPoint(1, 0), QPoint(2, 1)));
    EXPECT_EQ(qUncompress(copy.difference()), QByteArray::fromHex("ff000002"));
    ASSERT_TRUE(copy.apply(block));
    const unsigned char original[6] = {0x10, 0x0F, 0x20, 0x30, 0x40, 0x01};
    EXPECT_EQ(std::memcmp(block, original, 6), 0);
}

TEST(DataCopy, OneElementChangedThenAppliedTwice)
{
    std::vector<int> block = {1, 2, 3, 4, 5, 6};
    DataCopy copy;
    ASSERT_TRUE(copy.begin(block.data(), sizeof(int), 3, 2));
    block[4] = -77;
    const std::vector<int> changed = block;
    copy.end();
    EXPECT_EQ(copy.changedRect(), QRect(1, 1, 1, 1));
    ASSERT_TRUE(copy.apply(block.data()));
    EXPECT_EQ(block, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(copy.apply(block.data()));
    EXPECT_EQ(block, changed);
}

TEST(DataCopy, ElementWithOneChangedByteCountsWhole)
{
    // The high byte of a wide element changes: the rectangle still covers
    // the whole element, and the difference restores all of it.
    std::vector<double> block(8 * 5, 1.5);
    DataCopy copy;
    ASSERT_TRUE(copy.begin(block.data(), sizeof(double), 8, 5));
    block[2 * 8 + 6] = -1.5; // only the sign bit differs
    copy.end();
    EXPECT_EQ(copy.changedRect(), QRect(6, 2, 1, 1));
    copy.apply(block.data());
    EXPECT_EQ(block, std::vector<double>(8 * 5, 1.5));
}

TEST(DataCopy, UndoAndRedoOfScatteredChangesRestoreTheExactBytes)
{
    const int w = 97, h = 61;
    std::mt19937 random(13);
    std::vector<float> block(size_t(w) * h);
    for (float& v : block)
        v = float(random() % 1048577);
    const std::vector<float> before = block;
    DataCopy copy;
    ASSERT_TRUE(copy.begin(block.data(), sizeof(float), w, h));
    for (int k = 0; k < 40; ++k) {
        const int x = 20 + int(random() % 30), y = 5 + int(random() % 40);
        block[size_t(y) * w + x] = float(random() % 1048577);
    }
    const std::vector<float> after = block;
    // Put back while the change is under way.
    std::vector<float> reverted(block.size());
    EXPECT_TRUE(copy.revert(reverted.data()));
    EXPECT_EQ(reverted, before);
    copy.end();
    EXPECT_FALSE(copy.revert(reverted.data()));
    const QRect r = copy.changedRect();
    EXPECT_GE(r.left(), 20);
    EXPECT_LE(r.right(), 49);
    EXPECT_LT(copy.difference().size(), qsizetype(r.width() * r.height() * sizeof(float)) + 64);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(copy.apply(block.data()));
        EXPECT_EQ(std::memcmp(block.data(), before.data(), block.size() * sizeof(float)), 0);
        ASSERT_TRUE(copy.apply(block.data()));
        EXPECT_EQ(std::memcmp(block.data(), after.data(), block.size() * sizeof(float)), 0);
    }
}

TEST(DataCopy, GivenRectangleAndReuse)
{
    std::vector<unsigned short> block(6 * 4, 0);
    DataCopy copy;
    copy.begin(block.data(), 2, 6, 4);
    block[1 * 6 + 2] = 9;
    // The caller names a larger rectangle; it is kept as given (within the
    // block) and the difference still restores the bytes.
    copy.end(QRect(0, 0, 10, 2));
    EXPECT_EQ(copy.changedRect(), QRect(0, 0, 6, 2));
    copy.apply(block.data());
    EXPECT_EQ(block, std::vector<unsigned short>(24, 0));
    // init forgets everything; end without begin does nothing.
    copy.init();
    EXPECT_FALSE(copy.apply(block.data()));
    copy.end();
    EXPECT_FALSE(copy.begin(nullptr, 2, 6, 4));
    EXPECT_FALSE(copy.begin(block.data(), 0, 6, 4));
}
