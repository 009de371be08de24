/*
 * Tests the 3x3 TransformMatrix: its storage order, the numbered factory, products, axis
 * rotations, inverse, and the binary form written to a QDataStream. Constructor arguments run by
 * rows while at() walks the stored columns, and that difference also sets the order of the doubles
 * on disk. In a product the right factor acts on the point first. Loading must accept what save()
 * writes and must leave its output untouched when it refuses a stream.
 */
#include "geometry/TransformMatrix.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include <numbers>

namespace transformmatrixtest {

using namespace TykMath;
// The older global classes of the same names share a compile with this file.
using TykMath::Point3d;
using TykMath::Vector3d;
using TykMath::TransformMatrix;

namespace {

void expectNear(const Point3d& a, const Point3d& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

} // namespace

TEST(TransformMatrix, RowWiseConstructorStoresColumnWise)
{
    const TransformMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // at(1) is the first entry of the second row, 4, because the index runs down a column before
    // moving to the next one.
    const double storage[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.at(i), storage[i]) << i;
    EXPECT_EQ(m.a12, 2);
    EXPECT_EQ(m.a21, 4);
}

TEST(TransformMatrix, FactoryTable)
{
    const Point3d p(1, 2, 3);
    struct Case {
        int type;
        Point3d expected;
    };
    // Types 1-3 turn by -90 degrees about x, y and z, 4-6 by +90, 7-9 by 180, and 11-13 mirror one
    // axis. The remaining types listed act as identity, so an out-of-range number is harmless to
    // the point.
    const Case cases[] = {
        {0, {1, 2, 3}},   {1, {1, 3, -2}},  {2, {-3, 2, 1}},   {3, {2, -1, 3}},  {4, {1, -3, 2}},
        {5, {3, 2, -1}},  {6, {-2, 1, 3}},  {7, {1, -2, -3}},  {8, {-1, 2, -3}}, {9, {-1, -2, 3}},
        {10, {1, 2, 3}},  {11, {-1, 2, 3}}, {12, {1, -2, 3}},  {13, {1, 2, -3}}, {14, {1, 2, 3}},
        {-1, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransformMatrix::factory(c.type).transform(p), c.expected) << "type " << c.type;
    EXPECT_EQ(TransformMatrix::factory(1).transform(Point3d(0, 1, 0)), Point3d(0, 0, -1));
    EXPECT_EQ(TransformMatrix::factory(4).transform(Point3d(0, 1, 0)), Point3d(0, 0, 1));
}

TEST(TransformMatrix, RightMultiplicationAppliesFirst)
{
    // The scale comes first: (1, 0, 0) becomes (2, 0, 0), and the -90 degree turn about z gives
    // (0, -2, 0). The other order would give (0, -1, 0).
    TransformMatrix m = TransformMatrix::factory(3);
    m *= TransformMatrix::scaleFactory(2, 1, 1);
    EXPECT_EQ(m.transform(Point3d(1, 0, 0)), Point3d(0, -2, 0));
}

TEST(TransformMatrix, HomogeneousTranslation)
{
    // With z = 1 the third column acts as a planar move: 5 - 5 = 0 and 7 - 7 = 0. A point with z =
    // 0 would not move.
    const TransformMatrix t(1, 0, -5, 0, 1, -7, 0, 0, 1);
    EXPECT_EQ(t.transform(Point3d(5, 7, 1)), Point3d(0, 0, 1));
}

TEST(TransformMatrix, AxisRotation)
{
    const double half = std::numbers::pi / 2;
    // The axis has length 2 but the turn adds no scaling, so the constructor must normalise it.
    expectNear(TransformMatrix(half, Vector3d(0, 0, 2)).transform(Point3d(1, 0, 0)), Point3d(0, 1, 0));
    // With a zero axis only the cosine term of the rotation formula is left, which is identity
    // times cos(angle) and not plain identity.
    TransformMatrix scaledIdentity;
    scaledIdentity *= std::cos(half);
    EXPECT_EQ(TransformMatrix(half, Vector3d(0, 0, 0)), scaledIdentity);
}

TEST(TransformMatrix, ThreeAnglesTurnXThenZThenY)
{
    const double a = 0.3, b = -0.7, c = 1.1;
    // Factors are written in reverse of their effect: y, z, x here means that x acts first.
    TransformMatrix composed(b, Vector3d(0, 1, 0));
    composed *= TransformMatrix(c, Vector3d(0, 0, 1));
    composed *= TransformMatrix(a, Vector3d(1, 0, 0));
    const TransformMatrix m = TransformMatrix::factory(a, b, c);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.at(i), composed.at(i), 1e-12) << i;
}

TEST(TransformMatrix, OuterProductDeterminantAndInverse)
{
    // One vector alone builds its outer product: entry (i, j) is v[i] * v[j]. The rows are
    // multiples of each other, so the determinant is zero and inverse() falls back to identity.
    const TransformMatrix outer(Vector3d(1, 2, 3));
    EXPECT_EQ(outer, TransformMatrix(1, 2, 3, 2, 4, 6, 3, 6, 9));
    EXPECT_EQ(outer.determinant(), 0.0);
    EXPECT_EQ(outer.inverse(), TransformMatrix());
    EXPECT_EQ(TransformMatrix::scaleFactory(2, 4, 0).inverse(), TransformMatrix());

    // The determinant is 2 * (1 * 1 - 3 * 0) - 1 * (0 * 1 - 3 * 1) = 5, so a true inverse exists.
    const TransformMatrix m(2, 1, 0, 0, 1, 3, 1, 0, 1);
    EXPECT_DOUBLE_EQ(m.determinant(), 5.0);
    TransformMatrix product = m;
    product *= m.inverse();
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product.at(i), TransformMatrix().at(i), 1e-12) << i;
}

TEST(TransformMatrix, AddSubtract)
{
    TransformMatrix m;
    m += TransformMatrix();
    EXPECT_EQ(m, TransformMatrix::scaleFactory(2, 2, 2));
    m -= TransformMatrix();
    EXPECT_EQ(m, TransformMatrix());
}

namespace {

// Returns the bytes save() writes, using a stream with default settings, which is big-endian.
QByteArray saved(const TransformMatrix& m)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    EXPECT_TRUE(m.save(s));
    return bytes;
}

} // namespace

TEST(TransformMatrix, StoredFormBytes)
{
    const QByteArray bytes = saved(TransformMatrix());
    // magic "Tran", version 1, then 1.0 / 0.0 as big-endian doubles in storage order
    QByteArray expected = QByteArray::fromHex("5472616e00000001");
    const QByteArray one = QByteArray::fromHex("3ff0000000000000");
    const QByteArray zero(8, '\0');
    // Indices 0, 4 and 8 are the diagonal; the whole form is 8 header bytes and 9 * 8 bytes of
    // doubles.
    for (int i = 0; i < 9; ++i)
        expected += (i % 4 == 0) ? one : zero;
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(TransformMatrix, LoadRoundTripAndRefusals)
{
    const TransformMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9.5);
    QByteArray bytes = saved(m);
    {
        QDataStream s(bytes);
        TransformMatrix out;
        ASSERT_TRUE(TransformMatrix::load(s, &out));
        EXPECT_EQ(out, m);
    }
    QByteArray v0 = bytes;
    // Bytes 4 to 7 hold the version, high byte first, so index 7 is its lowest byte.
    v0[7] = 0; // version 0 reads like version 1
    {
        QDataStream s(v0);
        TransformMatrix out;
        EXPECT_TRUE(TransformMatrix::load(s, &out));
        EXPECT_EQ(out, m);
    }
    struct Case {
        int index;
        char value;
    };
    // The three changes are a version of 2, a broken magic, and a version with its top bit set,
    // which is negative when read as signed.
    for (const Case c : {Case{7, 2}, Case{0, 'X'}, Case{4, char(0x80)}}) {
        QByteArray bad = bytes;
        bad[c.index] = c.value;
        QDataStream s(bad);
        // A non-default start value shows whether a refused load wrote anything.
        TransformMatrix out = TransformMatrix::scaleFactory(3, 3, 3);
        EXPECT_FALSE(TransformMatrix::load(s, &out)) << c.index;
        EXPECT_EQ(out, TransformMatrix::scaleFactory(3, 3, 3)) << "untouched";
    }
    // 20 bytes hold the header and one and a half doubles, so the data ends inside the second
    // value.
    QDataStream shortStream(bytes.left(20));
    TransformMatrix out;
    EXPECT_FALSE(TransformMatrix::load(shortStream, &out));
}

} // namespace transformmatrixtest
