// Damaged and hostile model files: every prefix of one good file of each kind,
// and seeded one-byte edits of it, must fail or give no more facets than the
// good file; none may crash, hang or claim memory for sizes it does not hold.
#include "MeshTestSupport.h"

#include "TestZip.h"
#include "core/Fio.h"
#include "mesh/StlShape.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <random>

namespace {

StlShape tetrahedron()
{
    StlShape shape;
    const double corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& face : faces) {
        StlFile::Facet facet;
        for (int i = 0; i < 3; ++i)
            facet.vertex[i] = Point3d<double>(corners[face[i]][0], corners[face[i]][1], corners[face[i]][2]);
        shape.append(facet);
    }
    TransformMatrix identity;
    shape.transform(identity);
    shape.name = QStringLiteral("tetra");
    return shape;
}

namespace TetraRecord {
// The mesh record of the tetrahedron.
QByteArray bytes()
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    tetrahedron().save(&fio, nullptr);
    fio.close();
    return out;
}
} // namespace TetraRecord

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Fixture {
    const char* kind;
    QString suffix;
    QByteArray bytes;
};

QList<Fixture> fixtures()
{
    const StlShape shape = tetrahedron();
    const QString binary = QDir::temp().filePath(QStringLiteral("fixture-binary.stl"));
    const QString text = QDir::temp().filePath(QStringLiteral("fixture-text.stl"));
    shape.saveBinary(binary, nullptr);
    shape.saveAscii(text);
    const QByteArray model =
        "<?xml version=\"1.0\"?><model unit=\"millimeter\" "
        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"><resources><object "
        "id=\"1\"><mesh>"
        "<vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"10\" y=\"0\" z=\"0\"/><vertex x=\"0\" "
        "y=\"10\" z=\"0\"/>"
        "<vertex x=\"0\" y=\"0\" z=\"10\"/></vertices><triangles><triangle v1=\"0\" v2=\"2\" v3=\"1\"/>"
        "<triangle v1=\"0\" v2=\"1\" v3=\"3\"/><triangle v1=\"0\" v2=\"3\" v3=\"2\"/><triangle v1=\"1\" "
        "v2=\"2\" "
        "v3=\"3\"/></triangles></mesh></object></resources><build><item objectid=\"1\"/></build></model>";
    // Vertex lines that each hold a 0: no one-byte edit turns one into a usable face.
    const QByteArray obj = "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    return {{"binary", QStringLiteral(".stl"), fileBytes(binary)},
            {"text", QStringLiteral(".stl"), fileBytes(text)},
            {"3mf", QStringLiteral(".3mf"), TestZip::bytes({TestZipEntry("3D/3dmodel.model", model)})},
            {"obj", QStringLiteral(".obj"), obj}};
}

// The facets read, or -1 when the file is refused.
int facetsRead(const QString& path)
{
    StlFile file(path, StlFile::Read);
    if (!file.isOpen())
        return -1;
    const StlShape shape(&file, nullptr);
    return int(shape.facets.size());
}

int recordFacets(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    const std::unique_ptr<StlShape> shape(StlShape::load(&fio, nullptr));
    return shape ? int(shape->facets.size()) : -1;
}

QByteArray mutated(const QByteArray& good, std::mt19937& random)
{
    QByteArray bytes = good;
    const auto at = [&](qsizetype n) { return qsizetype(random() % quint32(qMax<qsizetype>(n, 1))); };
    const char byte = char(random() & 0xFF);
    switch (random() % 3) {
    case 0:
        if (!bytes.isEmpty())
            bytes[at(bytes.size())] = byte;
        break;
    case 1: bytes.insert(at(bytes.size() + 1), byte); break;
    default:
        if (!bytes.isEmpty())
            bytes.remove(at(bytes.size()), 1);
        break;
    }
    return bytes;
}

TEST(HostileFiles, EveryPrefixFailsOrReadsFewer)
{
    for (const Fixture& f : fixtures()) {
        const QString path =
            writeFile(QStringLiteral("prefix-%1%2").arg(QLatin1String(f.kind), f.suffix), f.bytes);
        ASSERT_EQ(facetsRead(path), 4) << f.kind;
        for (qsizetype n = 0; n < f.bytes.size(); ++n) {
            writeFile(QStringLiteral("prefix-%1%2").arg(QLatin1String(f.kind), f.suffix), f.bytes.left(n));
            const int read = facetsRead(path);
            if (QLatin1String(f.kind) == QLatin1String("binary"))
                EXPECT_EQ(read, -1) << f.kind << " prefix " << n;
            else
                EXPECT_LE(read, 4) << f.kind << " prefix " << n;
        }
    }
    const QByteArray record = TetraRecord::bytes();
    ASSERT_EQ(recordFacets(record), 4);
    for (qsizetype n = 0; n < record.size(); ++n)
        EXPECT_EQ(recordFacets(record.left(n)), -1) << "record prefix " << n;
}

// One run per kind, so that ctest spreads them; the record is kind 4.
class SeededEdits : public ::testing::TestWithParam<int> {};

TEST_P(SeededEdits, FailOrReadFewer)
{
    std::mt19937 random(20261219 + GetParam());
    if (GetParam() == 4) {
        const QByteArray record = TetraRecord::bytes();
        for (int i = 0; i < 10000; ++i) {
            const QByteArray bytes = mutated(record, random);
            ASSERT_LE(recordFacets(bytes), 4) << "record edit " << i;
        }
        return;
    }
    const Fixture f = fixtures().at(GetParam());
    const QString path =
        QDir::temp().filePath(QStringLiteral("edit-%1%2").arg(QLatin1String(f.kind), f.suffix));
    // One edit can join two OBJ faces into one of six corners (a newline made
    // a "/"), which fans into four triangles: two more than before.
    const int most = QLatin1String(f.kind) == QLatin1String("obj") ? 6 : 4;
    for (int i = 0; i < 10000; ++i) {
        const QByteArray bytes = mutated(f.bytes, random);
        writeFile(QFileInfo(path).fileName(), bytes);
        ASSERT_LE(facetsRead(path), most) << f.kind << " edit " << i << ": " << bytes.toHex().constData();
    }
}

std::string kindName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"binary", "text", "package3mf", "obj", "record"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Kinds, SeededEdits, ::testing::Values(0, 1, 2, 3, 4), kindName);

TEST(HostileFiles, HugeCountInAShortFile)
{
    // 0x7FFFFFFF facets claimed by 134 bytes: refused by the size check, in a
    // binary STL, and at the record's end, in the mesh record; neither reserves.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(facetsRead(writeFile(QStringLiteral("huge.stl"),
                                   binaryStl("huge", 0x7FFFFFFF, {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}}))),
              -1);
    QByteArray record = TetraRecord::bytes();
    const qsizetype countAt = record.indexOf(QByteArray::fromHex("00000004"), 8 + 4 + 4 + 9 * 3 + 2);
    ASSERT_GT(countAt, 0);
    record.replace(countAt, 4, QByteArray::fromHex("7FFFFFFF"));
    EXPECT_EQ(recordFacets(record), -1);
    EXPECT_LT(timer.elapsed(), 1000);
}

} // namespace
