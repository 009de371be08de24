// The OBJ reader: vertex and face forms, fans, refused faces and their
// notes, the recognition by content, and the errors.
#include "MeshTestSupport.h"

#include "mesh/MeshObj.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kFourVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// The label serves three times: as the file's base name, as the name the reader must report, and
// as the suffix of the test's name. It must therefore be unique in the table and hold nothing but
// letters, digits and underscores.
struct ObjCase {
    const char* label;
    QByteArray text;
    int triangles;
    QStringList notes;
};

class ObjTable : public ::testing::TestWithParam<ObjCase> {};

TEST_P(ObjTable, TrianglesAndNotes)
{
    const ObjCase& c = GetParam();
    MeshObj reader;
    QString error;
    ASSERT_TRUE(
        reader.read(writeFile(QStringLiteral("%1.obj").arg(QLatin1String(c.label)), c.text), error, nullptr))
        << qPrintable(error);
    EXPECT_EQ(reader.triangles.size(), c.triangles);
    EXPECT_EQ(reader.notes, c.notes);
    EXPECT_EQ(reader.name, QLatin1String(c.label));
}

// Faces are resolved against the vertices read so far: in "later_vertex" the same face line is
// refused before vertex 3 exists and accepted after it. With four vertices, -4 -3 -2 means 1 2 3,
// while 0 and -5 are refused. In "slashes" the texture and normal numbers point at nothing, yet
// the face counts without a note. In "ignored_lines" the two-corner face is passed over without a
// note.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjTable,
    ::testing::Values(
        ObjCase{"one", kFourVertices + "f 1 2 3\n", 1, {}},
        ObjCase{"negative", kFourVertices + "f -4 -3 -2\n", 1, {}},
        ObjCase{"slashes", kFourVertices + "vt 0 0\nvn 0 0 1\nf 1/4/7 2//7 3/1\n", 1, {}},
        ObjCase{"quad",
                kFourVertices + "f 1 2 3 4\n",
                2,
                {QStringLiteral("1 face had more than three corners and was split into triangles.")}},
        ObjCase{"two_quads",
                kFourVertices + "f 1 2 3 4\nf 4 3 2 1\n",
                4,
                {QStringLiteral("2 faces had more than three corners and were split into triangles.")}},
        ObjCase{"one_refused",
                kFourVertices + "f 1 2 5\nf 1 2 3\n",
                1,
                {QStringLiteral("1 face referred to a vertex that is not in the file.")}},
        ObjCase{"two_refused",
                kFourVertices + "f 1 2 5\nf 1 2 3\nf 5 1 2\n",
                1,
                {QStringLiteral("2 faces referred to a vertex that is not in the file.")}},
        ObjCase{"three_refused",
                kFourVertices + "f 1 2 5\nf 0 1 2\nf -5 1 2\nf 1 2 3\n",
                1,
                {QStringLiteral("3 faces referred to a vertex that is not in the file.")}},
        ObjCase{"later_vertex",
                "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\nf 1 2 3\n",
                1,
                {QStringLiteral("1 face referred to a vertex that is not in the file.")}},
        ObjCase{"crlf_comments_tabs",
                "# made by hand\r\nv\t0 0 0 # origin\r\nv 1 0 0\r\nv 0 1 0\r\n\r\nf\t1 2 3 # the face\r\n",
                1,
                {}},
        ObjCase{"ignored_lines",
                kFourVertices +
                    "o part\ng side\ns 1\nusemtl wood\nmtllib a.mtl\nl 1 2\np 1\nf 1 2\nf 1 2 3\n",
                1,
                {}},
        ObjCase{"short_vertex_dropped", "v 9 9\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1, {}}),
    [](const ::testing::TestParamInfo<ObjCase>& info) { return std::string(info.param.label); });

// Vertices 1 and 2 both come out as (1, 2, 3), the second as (2, 4, 6) / 2. The triangle thus has
// no area, and the reader still keeps it.
TEST(MeshObj, Coordinates)
{
    MeshObj reader;
    QString error;
    ASSERT_TRUE(reader.read(writeFile(QStringLiteral("w.obj"), "v 1 2 3 0\nv 2 4 6 2\nv 0 0 x\nf 1 2 3\n"),
                            error, nullptr));
    // This refers into the reader's own list, which the second read below replaces, so it must not
    // be used after that read.
    const MeshTriangle& t = reader.triangles.at(0);
    EXPECT_EQ(t.a[0], 1.0);
    EXPECT_EQ(t.a[2], 3.0) << "a w of 0 counts as 1";
    EXPECT_EQ(t.b[0], 1.0);
    EXPECT_EQ(t.b[1], 2.0);
    EXPECT_EQ(t.b[2], 3.0) << "divided by w";
    EXPECT_EQ(t.c[2], 0.0) << "a number that does not convert reads as 0";

    ASSERT_TRUE(
        reader.read(writeFile(QStringLiteral("fan.obj"), kFourVertices + "f 1 2 3 4\n"), error, nullptr));
    ASSERT_EQ(reader.triangles.size(), 2);
    // (1, 2, 3) and (1, 3, 4), both facing +z.
    EXPECT_EQ(reader.triangles[1].b[0], 1.0);
    EXPECT_EQ(reader.triangles[1].b[1], 1.0);
    EXPECT_EQ(reader.triangles[1].c[0], 0.0);
    EXPECT_EQ(reader.triangles[1].c[1], 1.0);
    // The file gives no normals, so this one follows from the corner order: the edges (1, 1, 0)
    // and (0, 1, 0) have the cross product (0, 0, 1). A fan wound the other way would give -1.
    EXPECT_EQ(reader.triangles[1].normal[2], 1.0);
}

// Turns a number from a face line into an index from 0, or -1 when it names no vertex.
TEST(MeshObj, Resolve)
{
    // The number in the file, the count of vertices so far, the expected index. A positive n gives
    // n - 1, a negative one counts back from the end: -1 of 4 is 4 - 1 = 3. INT_MIN is here
    // because negating it overflows an int.
    const int cases[][3] = {{1, 4, 0},  {4, 4, 3},   {5, 4, -1},       {0, 4, -1}, {-1, 4, 3},
                            {-4, 4, 0}, {-5, 4, -1}, {INT_MIN, 4, -1}, {-1, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(MeshObj::resolve(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

// One reader and one error string serve all the reads, so each failure has to replace the message
// of the one before.
TEST(MeshObj, Errors)
{
    MeshObj reader;
    QString error;
    EXPECT_FALSE(
        reader.read(writeFile(QStringLiteral("vertices.obj"), kFourVertices + "f 1 2\n"), error, nullptr));
    EXPECT_EQ(error, QStringLiteral("This OBJ has vertices but no usable faces."));
    EXPECT_FALSE(reader.read(writeFile(QStringLiteral("empty.obj"), ""), error, nullptr));
    EXPECT_EQ(error, QStringLiteral("This OBJ has no vertices in it."));
    // The folder does not exist either; the message gives the file's name without its path.
    EXPECT_FALSE(reader.read(QDir::temp().filePath(QStringLiteral("missing/none.obj")), error, nullptr));
    EXPECT_EQ(error, QStringLiteral("Could not open none.obj"));

    // A line above the bound fails the read rather than being cut or held whole.
    QByteArray longLine = kFourVertices + "f 1 2 3";
    // The padding alone is as long as the bound, so the whole line is above it. Cut at the bound,
    // the line would read as the good face 1 2 3 and lose its fourth corner unnoticed.
    longLine.append(QByteArray(MeshObj::MaxLineBytes, ' '));
    longLine.append(" 4\n");
    EXPECT_FALSE(reader.read(writeFile(QStringLiteral("long.obj"), longLine), error, nullptr));
    EXPECT_EQ(error, QStringLiteral("Line 5 of long.obj is too long to be OBJ."));
    EXPECT_TRUE(reader.triangles.isEmpty());
}

TEST(MeshObj, LooksLikeObj)
{
    // The content must show both a vertex with three numbers and a face with three usable corners.
    // Corners are judged by their form: the second case names vertex 2 though the text has one
    // vertex. A zero byte refuses text that would otherwise pass.
    const std::pair<QByteArray, bool> cases[] = {
        {kFourVertices + "f 1 2 3\n", true},
        {"v 0 0 0\nf 1//2 2/1 -1\n", true},
        {kFourVertices, false},
        {"f 1 2 3\n", false},
        {kFourVertices + "f 1 2\n", false},
        {kFourVertices + "f 1 0 3\n", false},
        {"v 0 0 x\nf 1 2 3\n", false},
        {QByteArray("v 0 0 0\nf 1 2 3\n") + '\0', false},
        {QByteArray(70000, ' ') + "v 0 0 0\nf 1 2 3\n", false},
    };
    int i = 0;
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(MeshObj::looksLikeObj(writeFile(QStringLiteral("sniff%1.txt").arg(i++), text)), expected)
            << i;
    EXPECT_FALSE(MeshObj::looksLikeObj(QDir::temp().filePath(QStringLiteral("absent.txt"))));
}

TEST(MeshObj, ProgressAndCancel)
{
    QByteArray text = kFourVertices;
    for (int i = 0; i < 40000; ++i)
        text += "f 1 2 3\n";
    const QString path = writeFile(QStringLiteral("progress.obj"), text);
    MeshObj reader;
    QString error;
    FakeProgress progress(100);
    ASSERT_TRUE(reader.read(path, error, &progress));
    EXPECT_EQ(progress.values.size(), 2) << "every 16,384th line";
    EXPECT_GT(progress.values.at(1), progress.values.at(0));

    FakeProgress cancel(100);
    // The fake's value starts at 0, so the first value set cancels. By then thousands of faces
    // have been read, and the failed read must leave none of them behind.
    cancel.cancelAt = 0;
    EXPECT_FALSE(reader.read(path, error, &cancel));
    EXPECT_EQ(error, QStringLiteral("Import canceled."));
    EXPECT_TRUE(reader.triangles.isEmpty());
}

TEST(MeshObj, TriangleLimitNote)
{
    MeshLimits::setTriangleLimit(3);
    MeshObj reader;
    QString error;
    const bool ok = reader.read(
        writeFile(QStringLiteral("limit.obj"), kFourVertices + "f 1 2 3 4\nf 1 2 3 4\n"), error, nullptr);
    // The limit is static and outlives this test. It is set back before the first ASSERT, because
    // a failing ASSERT returns at once and would leave later tests with a limit of 3.
    MeshLimits::setTriangleLimit(0);
    ASSERT_TRUE(ok);
    // Two quads make four triangles. The second quad loses one of its two and still counts as
    // split in the note.
    EXPECT_EQ(reader.triangles.size(), 3);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(
        reader.notes,
        (QStringList{QStringLiteral("2 faces had more than three corners and were split into triangles."),
                     QStringLiteral("The model has more than 3 triangles; the rest were left out.")}));
}

} // namespace
