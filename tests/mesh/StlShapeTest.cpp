// The triangle mesh: building from a file, the moves, the merge, the two STL
// writers, the mesh record "STLs" and the progress stepping of its loops.
#include "MeshTestSupport.h"

#include "core/Fio.h"
#include "mesh/StlShape.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The normal comes last and defaults to zero, so tests that leave it out must either have it
// recomputed or not look at it.
StlFile::Facet facet(Point3d<double> a, Point3d<double> b, Point3d<double> c, quint32 attribute = 0,
                     Point3d<double> normal = {})
{
    StlFile::Facet f;
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    f.normal = normal;
    f.attribute = attribute;
    return f;
}

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// Runs save() against a byte array in memory. A failed or cancelled save still returns whatever
// was written, so callers that care about success must pass ok and test that, not the bytes.
QByteArray recordBytes(const StlShape& shape, MeshProgress* progress = nullptr, bool* ok = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    const bool saved = shape.save(&fio, progress);
    if (ok)
        *ok = saved;
    fio.close();
    return bytes;
}

// QBuffer needs a non-const array, hence the local copy. load() returns a raw pointer that is
// owned here from then on; null means the record was refused, which is what the refusal tests
// check for.
std::unique_ptr<StlShape> loadRecord(const QByteArray& bytes, MeshProgress* progress = nullptr)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    return std::unique_ptr<StlShape>(StlShape::load(&fio, progress));
}

// A file that can't be opened gives an empty array, so callers fail on their size or content
// check.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the bits as a little-endian integer and copies them into a float, which works on any host
// and at any alignment: the second facet starts at 84 + 50 = 134, not a multiple of 4. There is no
// bounds check, so test the size first.
float floatAt(const QByteArray& bytes, qsizetype offset)
{
    const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(StlShape, BinaryRoundTripKeepsFloatsAndRecomputesNormals)
{
    // Coordinates that a double would print differently from the float: they
    // must come back as the same floats. The file's normals are nonsense.
    const QList<float> a = {9, 9, 9, 0.1f, 0.2f, 0.3f, 1.7f, 0.2f, 0.3f, 0.1f, 2.9f, 0.3f};
    // Each list holds twelve floats, the normal first and then three vertices. Floats near 1e7 are
    // 1 apart, so 1e7f + 1024 is exact and the triangle keeps its area.
    const QList<float> b = {0, 0, 0, -1e-7f, 5, 1e7f, 3.3f, 5, 1e7f, -1e-7f, 5, 1e7f + 1024};
    const QString in = writeFile(QStringLiteral("round.stl"), binaryStl("in", 2, {a, b}));
    StlFile file(in, StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    StlShape shape(&file, nullptr);
    ASSERT_EQ(shape.facets.size(), 2);
    // The expected value is the float widened to double. The plain literal -1e-7 is a different
    // double and would not compare equal.
    EXPECT_EQ(shape.minX, double(-1e-7f));
    EXPECT_EQ(shape.maxZ, double(1e7f + 1024));
    EXPECT_TRUE(shape.hasFiniteExtents());

    const QString out = QDir::temp().filePath(QStringLiteral("round-out.stl"));
    ASSERT_TRUE(shape.saveBinary(out, nullptr));
    const QByteArray bytes = readBytes(out);
    // An 80-byte header, a 4-byte count, then 50 bytes a facet: twelve floats and a 2-byte
    // attribute.
    ASSERT_EQ(bytes.size(), 84 + 2 * 50);
    // A path longer than 80 characters is cut to the header's size. For a shorter one only the
    // path part is compared, and the padding after it is left unchecked.
    EXPECT_EQ(bytes.left(out.toLatin1().left(80).size()), out.toLatin1().left(80))
        << "the header is the path";
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 80), 2u);
    const QList<QList<float>> expected = {a, b};
    for (int f = 0; f < 2; ++f) {
        const qsizetype base = 84 + 50 * f;
        // Floats 0 to 2 are the normal, which is expected to differ from the input, so the exact
        // comparison starts at the first vertex.
        for (int i = 3; i < 12; ++i)
            EXPECT_EQ(floatAt(bytes, base + 4 * i), expected[f][i]) << "facet " << f << " float " << i;
        // The squared length tells a recomputed normal from a copied one: the stored 9, 9, 9 would
        // give 243 and the stored zeros 0.
        const double nx = floatAt(bytes, base), ny = floatAt(bytes, base + 4), nz = floatAt(bytes, base + 8);
        EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0, 1e-6) << "a unit normal, not the file's";
        EXPECT_EQ(bytes.at(base + 48), 0);
        EXPECT_EQ(bytes.at(base + 49), 0);
    }
    // The edges from the first vertex are (1.6, 0, 0) and (0, 2.7, 0); their cross product points
    // along +z. Offset 8 in the facet is the normal's z.
    EXPECT_NEAR(floatAt(bytes, 84 + 8), 1.0, 1e-6) << "the first facet lies in z = 0.3, facing +z";

    StlFile again(out, StlFile::Read);
    StlShape reread(&again, nullptr);
    ASSERT_EQ(reread.facets.size(), 2);
    for (int f = 0; f < 2; ++f)
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(reread.facets[f].vertex[v], shape.facets[f].vertex[v]);
}

TEST(StlShape, AsciiWithEmptyNameReadsBack)
{
    StlShape shape;
    // 1.5 and -2.25 are exact in binary and within six decimals, so the text form loses nothing
    // and the values read back can be compared for equality.
    shape.append(facet({0, 0, 0}, {1.5, 0, 0}, {0, -2.25, 0}, 0, {0, 0, -1}));
    const QString path = QDir::temp().filePath(QStringLiteral("ascii.stl"));
    ASSERT_TRUE(shape.saveAscii(path));
    const QList<QByteArray> lines = readBytes(path).split('\n');
    // One facet takes nine lines, from solid to endsolid. A final newline adds an empty tenth
    // element to the split, so only the lower bound is checked.
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], QByteArray("solid unnamed"));
    EXPECT_EQ(lines[1], QByteArray("  facet normal  0.000000e+00 0.000000e+00 -1.000000e+00"));
    EXPECT_EQ(lines[3], QByteArray("      vertex   0.000000e+00  0.000000e+00  0.000000e+00"));
    EXPECT_EQ(lines[4], QByteArray("      vertex   1.500000e+00  0.000000e+00  0.000000e+00"));
    EXPECT_EQ(lines[8], QByteArray("endsolid "));

    StlFile file(path, StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.ascii);
    EXPECT_EQ(file.title, QStringLiteral("unnamed"));
    StlShape back(&file, nullptr);
    ASSERT_EQ(back.facets.size(), 1);
    EXPECT_EQ(back.facets[0].vertex[2], Point3d<double>(0, -2.25, 0));
    EXPECT_EQ(back.facets[0].normal, Point3d<double>(0, 0, -1));
}

// "STLs", version 1, the "Tran" record of the identity, the empty name, one
// facet, and its twelve reals as 10-significant-digit strings.
const char* kOneFacetRecord = "53544C73 00000001"
                              " 5472616E 00000001"
                              " 000131 000130 000130 000130 000131 000130 000130 000130 000131"
                              " FFFF 00000001"
                              " 000130 000130 000131"                        // normal 0 0 1
                              " 000C 302E33333333333333333333 000130 000130" // 1/3 0 0
                              " 000131 000C 302E36363636363636363637 000130" // 1 2/3 0
                              " 000130 000131 0004 2D322E35";                // 0 1 -2.5

// Must stay in step with kOneFacetRecord. There 1/3 is the text 0.3333333333, twelve characters,
// hence the length 000C before it, and 2/3 is rounded up to 0.6666666667.
StlShape oneFacetShape()
{
    StlShape shape;
    shape.append(facet({1.0 / 3, 0, 0}, {1, 2.0 / 3, 0}, {0, 1, -2.5}, 0, {0, 0, 1}));
    return shape;
}

TEST(StlShape, RecordBytesWorkedByHand)
{
    bool ok = false;
    // Both sides are turned into spaced hex so that a mismatch prints readable bytes.
    EXPECT_EQ(recordBytes(oneFacetShape(), nullptr, &ok).toHex(' '), fromHex(kOneFacetRecord).toHex(' '));
    EXPECT_TRUE(ok);
}

TEST(StlShape, RecordReadsBackWithStoredNormals)
{
    const std::unique_ptr<StlShape> shape = loadRecord(fromHex(kOneFacetRecord));
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->facets.size(), 1);
    // The vertices themselves would give a normal along (-5/3, 5/3, 8/9), so this fails if loading
    // recomputes it.
    EXPECT_EQ(shape->facets[0].normal, Point3d<double>(0, 0, 1)) << "kept as stored";
    // Ten digits don't restore 1/3 itself, so the shortened value is expected. Writing it again
    // gives the same ten digits, which is why the bytes at the end of this test can match.
    EXPECT_DOUBLE_EQ(shape->facets[0].vertex[0].x, 0.3333333333);
    EXPECT_EQ(shape->minZ, -2.5);
    EXPECT_EQ(shape->maxX, 1.0);
    EXPECT_TRUE(shape->name.isEmpty());
    EXPECT_EQ(recordBytes(*shape).toHex(' '), fromHex(kOneFacetRecord).toHex(' '));
}

TEST(StlShape, RecordWithNoFacetsKeepsNameAndMatrix)
{
    StlShape shape;
    shape.name = QStringLiteral("Bügel");
    shape.matrix.factory(1);
    const std::unique_ptr<StlShape> back = loadRecord(recordBytes(shape));
    // A count of zero is a valid record, not a failure, and leaves the extents at zero.
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->facets.isEmpty());
    EXPECT_EQ(back->name, shape.name);
    EXPECT_EQ(back->matrix, shape.matrix);
    EXPECT_EQ(back->maxX, 0.0);
}

TEST(StlShape, RecordRefusals)
{
    QByteArray version2 = fromHex(kOneFacetRecord);
    // Bytes 4 to 7 hold the version with the high byte first, so byte 7 turns 1 into 2.
    version2[7] = 2;
    EXPECT_FALSE(loadRecord(version2));
    QByteArray magic = fromHex(kOneFacetRecord);
    // Only the case of the last letter changes, so the magic has to be compared exactly.
    magic[3] = 'S';
    EXPECT_FALSE(loadRecord(magic));

    // A count of 0x7FFFFFFF over one facet's bytes fails at their end, at once.
    QByteArray huge = fromHex(kOneFacetRecord);
    // The search matches the empty name's FFFF together with the count after it; adding 2 steps
    // over the FFFF to the count.
    const qsizetype countAt = huge.indexOf(QByteArray::fromHex("FFFF00000001")) + 2;
    huge.replace(countAt, 4, QByteArray::fromHex("7FFFFFFF"));
    EXPECT_FALSE(loadRecord(huge));

    const QByteArray whole = fromHex(kOneFacetRecord);
    // The loop covers each proper prefix, from no bytes at all to a record whose last string lacks
    // one character.
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(loadRecord(whole.left(n))) << "prefix of " << n << " bytes";
}

TEST(StlShape, RecordProgressAndCancel)
{
    StlShape shape;
    for (int i = 0; i < 20; ++i)
        shape.append(facet({0, 0, double(i)}, {1, 0, 0}, {0, 1, 0}));
    FakeProgress progress(5000); // a step of 5 facets
    bool ok = false;
    const QByteArray bytes = recordBytes(shape, &progress, &ok);
    EXPECT_TRUE(ok);
    // 20 facets at 5 a step give four reports, and the record code reports the final value once
    // more after them. The build from a file, tested below, has no such repeat.
    EXPECT_EQ(progress.values, (QList<int>{5, 10, 15, 20, 20}));

    FakeProgress reading(5000);
    EXPECT_TRUE(loadRecord(bytes, &reading));
    EXPECT_EQ(reading.values, (QList<int>{5, 10, 15, 20, 20}));

    FakeProgress cancelWrite(5000);
    cancelWrite.cancelAt = 10;
    recordBytes(shape, &cancelWrite, &ok);
    EXPECT_FALSE(ok);
    FakeProgress cancelRead(5000);
    cancelRead.cancelAt = 20;
    EXPECT_FALSE(loadRecord(bytes, &cancelRead)) << "a cancel at the last step still refuses";
}

TEST(StlShape, BuildWithProgressAndCancel)
{
    QList<QList<float>> facets;
    for (int i = 0; i < 10; ++i)
        facets.append({0, 0, 0, 0, 0, float(i), 1, 0, 0, 0, 1, 0});
    const QString path = writeFile(QStringLiteral("progress.stl"), binaryStl("p", 10, facets));
    {
        StlFile file(path, StlFile::Read);
        FakeProgress progress(2000); // a step of 2 facets
        StlShape shape(&file, &progress);
        EXPECT_EQ(shape.facets.size(), 10);
        EXPECT_EQ(progress.values, (QList<int>{2, 4, 6, 8, 10}));
    }
    {
        StlFile file(path, StlFile::Read);
        FakeProgress progress(2000);
        // The cancel comes when six of the ten facets have been counted. A constructor can't
        // return failure, so an empty facet list is how the caller learns of it.
        progress.cancelAt = 6;
        StlShape shape(&file, &progress);
        EXPECT_TRUE(shape.facets.isEmpty()) << "a cancelled build keeps no facets";
    }
}

TEST(StlShape, SaveBinaryCancelLeavesTheEarlierFile)
{
    const QString path = writeFile(QStringLiteral("keep.stl"), "the earlier model");
    StlShape shape;
    for (int i = 0; i < 10; ++i)
        shape.append(facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    FakeProgress progress(2000);
    progress.cancelAt = 4;
    EXPECT_FALSE(shape.saveBinary(path, &progress));
    // The old content must survive, so saveBinary may not touch the target before all facets are
    // written.
    EXPECT_EQ(readBytes(path), QByteArray("the earlier model"));
    EXPECT_FALSE(shape.saveBinary(QDir::temp().filePath(QStringLiteral("no/such/folder.stl")), nullptr));
}

TEST(StlShape, TransformsNormalsAndMatrix)
{
    StlShape shape;
    // The normal 5, 5, 5 is deliberately wrong: even the identity transform has to replace it with
    // the one the vertices give.
    shape.append(facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, {5, 5, 5}));
    // Two equal vertices make one edge zero and so the cross product too; dividing by its length
    // would give NaN.
    shape.append(facet({2, 2, 2}, {2, 2, 2}, {3, 3, 3})); // no area
    TransformMatrix identity;
    shape.transform(identity);
    EXPECT_EQ(shape.facets[0].normal, Point3d<double>(0, 0, 1));
    EXPECT_EQ(shape.facets[1].normal, Point3d<double>()) << "a facet without area gets the zero normal";

    TransformMatrix mirror;
    mirror.factory(12); // y -> -y
    shape.transform(mirror);
    // The mirrored edges are (1, 0, 0) and (0, -1, 0), whose cross product points along -z.
    EXPECT_EQ(shape.facets[0].normal, Point3d<double>(0, 0, -1)) << "a mirror turns the normal over";
    EXPECT_EQ(shape.minY, -3.0);
    EXPECT_EQ(shape.maxY, 0.0);

    TransformMatrix turn;
    turn.factory(3); // (x, y, z) -> (y, -x, z)
    shape.transform(turn);
    // The accumulated matrix maps a point as the two transforms did, mirror first.
    const Point3d<double> p = shape.matrix.transform({1, 2, 3});
    // The point tells the order apart: mirror then turn gives (-2, -1, 3), while turn then mirror
    // would give (2, 1, 3).
    EXPECT_EQ(p, turn.transform(mirror.transform({1, 2, 3})));
    EXPECT_EQ(shape.facets[0].vertex[1], Point3d<double>(0, -1, 0));
    EXPECT_EQ(shape.facets[0].vertex[2], Point3d<double>(-1, 0, 0));
    EXPECT_EQ(shape.minX, -3.0);
    EXPECT_EQ(shape.maxZ, 3.0);

    const Point3d<double> normal = shape.facets[0].normal;
    shape.translate(10, 20, 30);
    EXPECT_EQ(shape.minX, -3.0 + 10);
    EXPECT_EQ(shape.maxZ, 3.0 + 30);
    EXPECT_EQ(shape.facets[0].vertex[2], Point3d<double>(9, 20, 30));
    // Along x the extents run from 7 to 10 here, and centring makes them -1.5 to 1.5.
    shape.centerObject();
    EXPECT_DOUBLE_EQ(shape.minX + shape.maxX, 0.0);
    EXPECT_DOUBLE_EQ(shape.minY + shape.maxY, 0.0);
    EXPECT_DOUBLE_EQ(shape.minZ + shape.maxZ, 0.0);
    EXPECT_EQ(shape.facets[0].normal, normal) << "moves leave normals alone";
    const double minX = shape.minX;
    // Recomputing from the vertices must agree with the extents the moves kept up to date.
    shape.updateExtents();
    EXPECT_DOUBLE_EQ(shape.minX, minX);
}

TEST(StlShape, ExtentsComeFromVerticesOnly)
{
    StlShape shape;
    // The normal lies far outside the vertices' range, so counting it as a point would widen the
    // extents on all three axes.
    shape.append(facet({1, 2, 3}, {4, 5, 6}, {-1, 0, 9}, 0, {100, -100, 100}));
    EXPECT_EQ(shape.minX, -1.0);
    EXPECT_EQ(shape.maxX, 4.0);
    EXPECT_EQ(shape.minY, 0.0);
    EXPECT_EQ(shape.maxY, 5.0);
    EXPECT_EQ(shape.minZ, 3.0);
    EXPECT_EQ(shape.maxZ, 9.0);
}

TEST(StlShape, CombineDropsTheAttribute)
{
    StlShape shape;
    shape.matrix.factory(2);
    shape.append(facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0));
    shape.append(facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1));
    shape.append(facet({0, 0, 5}, {1, 0, 5}, {0, 1, 5}, 0xFFFFFFFEu));
    shape.name = QStringLiteral("piece");
    // Each input loses its one facet with attribute 1 and gives two, four in total. The survivors'
    // attributes are reset, 0xFFFFFFFE included.
    const StlShape both = StlShape::combine(shape, shape, 1);
    ASSERT_EQ(both.facets.size(), 4);
    for (const StlFile::Facet& f : both.facets)
        EXPECT_EQ(f.attribute, 0u);
    EXPECT_EQ(both.matrix, shape.matrix);
    EXPECT_TRUE(both.name.isEmpty());
    EXPECT_EQ(both.maxZ, 5.0);
}

TEST(StlShape, FiniteCheck)
{
    const QByteArray text = "solid n\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 nan 0\n"
                            "vertex 0 1 0\nendloop\nendfacet\nendsolid n\n";
    StlFile file(writeFile(QStringLiteral("nan.stl"), text), StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    StlShape shape(&file, nullptr);
    ASSERT_EQ(shape.facets.size(), 1);
    // NaN compares false with everything, so a running minimum and maximum can pass over it. The
    // check must still report it.
    EXPECT_FALSE(shape.hasFiniteExtents()) << "a NaN off the first vertex leaves the extents looking finite";

    StlFile binary(writeFile(QStringLiteral("inf.stl"),
                             binaryStl("b", 1, {{0, 0, 0, INFINITY, 0, 0, 1, 0, 0, 0, 1, 0}})),
                   StlFile::Read);
    StlShape infinite(&binary, nullptr);
    EXPECT_FALSE(infinite.hasFiniteExtents());
    EXPECT_TRUE(StlShape().hasFiniteExtents());
}

struct StepCase {
    int maximum;
    int value;
    int count;
    bool old;
    int expected;
};

TEST(StlShape, StepProgress)
{
    // With the old flag off, a step past the end stops one short of the maximum: 98 + 5 = 103
    // becomes 99 of 100. With it on, 103 goes through. Steps within the range are plain sums.
    const StepCase cases[] = {
        {100, 98, 5, false, 99}, {100, 98, 5, true, 103}, {100, 10, 5, false, 15}, {2000, 0, 2, false, 2}};
    for (const StepCase& c : cases) {
        FakeProgress progress(c.maximum, c.value);
        StlShape::stepProgress(&progress, c.count, c.old);
        ASSERT_EQ(progress.values.size(), 1);
        EXPECT_EQ(progress.values[0], c.expected) << c.maximum << " " << c.value << " " << c.old;
    }
    FakeProgress progress(100, 98);
    StlShape::stepProgress(&progress, 5);
    // Without the third argument the environment variable picks the behaviour, so the expected
    // value follows the same variable and the test holds under either setting.
    EXPECT_EQ(progress.values[0],
              qEnvironmentVariable("HB_OLD_STLPROGRESS") == QLatin1String("1") ? 103 : 99);
    StlShape::stepProgress(nullptr, 5); // nothing to advance
}

TEST(StlShape, ProgressStep)
{
    // The step is the maximum divided by 1000, rounded down and at least 1: 1999 gives 1, 2000
    // gives 2. Small and negative maxima, and no progress object, also give 1.
    const std::pair<int, int> cases[] = {{500, 1},  {999, 1},  {-999, 1},      {1000, 1},
                                         {1999, 1}, {2000, 2}, {2500000, 2500}};
    for (const auto& [maximum, step] : cases) {
        FakeProgress progress(maximum);
        EXPECT_EQ(StlShape::progressStep(&progress), step) << maximum;
    }
    EXPECT_EQ(StlShape::progressStep(nullptr), 1);
}

} // namespace
