// The 3MF reader: finding the model part, units and transforms, components
// and their limits, the notes and the errors. Packages are made with TestZip.
#include "MeshTestSupport.h"

#include "TestZip.h"
#include "mesh/Mesh3mf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The %1 stands for the unit attribute and is filled by arg() in model(). The prefix p has to be
// declared here, or an item with p:path would use an undeclared namespace and the XML would not
// parse.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<model %1 xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
                         "xmlns:p=\"http://schemas.microsoft.com/3dmanufacturing/production/2015/06\">";

// One object with a unit right triangle at the origin in the plane z = 0.
QByteArray triangleObject(int id, const QByteArray& extraTriangles = {})
{
    return "<object id=\"" + QByteArray::number(id) +
           "\" name=\"Tri\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" "
           "z=\"0\"/>"
           "<vertex x=\"0\" y=\"1\" z=\"0\"/></vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/>" +
           extraTriangles + "</triangles></mesh></object>";
}

QByteArray model(const QByteArray& resources, const QByteArray& build,
                 const QByteArray& unit = "unit=\"millimeter\"")
{
    return QString::fromUtf8(kHead).arg(QString::fromUtf8(unit)).toUtf8() + "<resources>" + resources +
           "</resources>" + build + "</model>";
}

QString package(const QString& name, const QList<TestZipEntry>& entries)
{
    // The name is fixed within the temp directory, so tests need names of their own or they would
    // overwrite each other's packages. A failed write gives an empty path.
    const QString path = QDir::temp().filePath(name);
    return TestZip::write(path, entries) ? path : QString();
}

QString modelPackage(const QString& name, const QByteArray& xml)
{
    return package(name, {TestZipEntry("3D/3dmodel.model", xml)});
}

struct Read {
    bool ok = false;
    QString error;
    Mesh3mf reader;
};

std::unique_ptr<Read> read3mf(const QString& path)
{
    auto r = std::make_unique<Read>();
    r->ok = r->reader.read(path, r->error, nullptr);
    return r;
}

// Restores the triangle limit a test lowered.
struct LimitGuard {
    // The limit holds for the whole process, so a test that left it lowered would change the ones
    // after it. As a destructor puts it back, that also happens when an ASSERT leaves the test
    // early.
    explicit LimitGuard(qsizetype limit) { MeshLimits::setTriangleLimit(limit); }
    // Zero brings back the built-in limit of 40,000,000, which DefaultLimitNote expects to find.
    ~LimitGuard() { MeshLimits::setTriangleLimit(0); }
};

TEST(Mesh3mf, ModelPartThroughRelationshipsWithLeadingSlash)
{
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships><Relationship Target=\"/3D/Part.model\" Id=\"r\" "
        "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3DModel\"/></Relationships>";
    // The zip entry has no leading slash while the relationship's Target has one. The reader has
    // to match the two, and it reports the part as the Target spells it.
    const QString path = package(
        QStringLiteral("rels.3mf"),
        {TestZipEntry("_rels/.rels", rels),
         TestZipEntry("3D/Part.model", model(triangleObject(1), "<build><item objectid=\"1\"/></build>"))});
    EXPECT_TRUE(Mesh3mf::looksLike3mf(path));
    EXPECT_EQ(Mesh3mf::openZipModelPart(path), QStringLiteral("/3D/Part.model"));
    const auto r = read3mf(path);
    ASSERT_TRUE(r->ok) << qPrintable(r->error);
    EXPECT_EQ(r->reader.triangles.size(), 1);
    EXPECT_EQ(r->reader.name, QStringLiteral("rels")) << "the file's base name comes first";
    EXPECT_EQ(r->reader.placedCount, 1);
    EXPECT_TRUE(r->reader.notes.isEmpty());
}

TEST(Mesh3mf, InchesScaleCoordinatesAndTranslations)
{
    // The last three of the twelve numbers are the translation, given in the file's unit. Scaling
    // therefore covers the moved point: corner a is (0 + 1) * 25.4 = 25.4 and b is (1 + 1) * 25.4
    // = 50.8. If only the vertices were scaled, a would stand at 1.
    const auto r = read3mf(
        modelPackage(QStringLiteral("inch.3mf"),
                     model(triangleObject(1),
                           "<build><item objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 1 0 0\"/></build>",
                           "unit=\"inch\"")));
    ASSERT_TRUE(r->ok) << qPrintable(r->error);
    EXPECT_EQ(r->reader.unitName, QStringLiteral("inch"));
    EXPECT_EQ(r->reader.unitScale, 25.4);
    const MeshTriangle& t = r->reader.triangles.at(0);
    EXPECT_DOUBLE_EQ(t.a[0], 25.4);
    EXPECT_DOUBLE_EQ(t.b[0], 50.8);
    EXPECT_DOUBLE_EQ(t.c[1], 25.4);
    EXPECT_EQ(t.normal[2], 1.0);
}

struct TransformCase {
    const char* label;
    const char* transform;
    double dx, dy, dz;
};

TEST(Mesh3mf, ItemTransforms)
{
    // Corner a is the origin, so its place after reading is the translation alone. A list that
    // lacks an entry is dropped whole, which leaves the identity. A list with an entry that is no
    // number is used up to there: 10 is kept, x becomes 0 and the 30 is never reached. The read
    // succeeds in all four cases.
    const TransformCase cases[] = {{"twelve", "1 0 0 0 1 0 0 0 1 10 20 30", 10, 20, 30},
                                   {"eleven_ignored", "1 0 0 0 1 0 0 0 1 10 20", 0, 0, 0},
                                   {"spaces", "  1 0 0\t0 1 0 0 0 1   10 20 30 ", 10, 20, 30},
                                   {"not_a_number", "1 0 0 0 1 0 0 0 1 10 x 30", 10, 0, 0}};
    for (const TransformCase& c : cases) {
        const auto r = read3mf(
            modelPackage(QStringLiteral("xf-%1.3mf").arg(QLatin1String(c.label)),
                         model(triangleObject(1), QByteArray("<build><item objectid=\"1\" transform=\"") +
                                                      c.transform + "\"/></build>")));
        ASSERT_TRUE(r->ok) << c.label;
        const MeshTriangle& t = r->reader.triangles.at(0);
        EXPECT_EQ(t.a[0], c.dx) << c.label;
        EXPECT_EQ(t.a[1], c.dy) << c.label;
        EXPECT_EQ(t.a[2], c.dz) << c.label;
    }
}

TEST(Mesh3mf, XformParseAndConcat)
{
    Mesh3mf::Xform x;
    EXPECT_FALSE(x.parse(QStringLiteral("2 0 0 0 2 0 0 0 2 1 1")));
    EXPECT_EQ(x.m[0], 1.0) << "a wrong count changes nothing";
    // x is still the identity here, because the eleven numbers before changed nothing. Parsing
    // stops at the fifth entry: m[0] is already 2, m[4] becomes 0 and m[8] stays 1 instead of 2. A
    // false result therefore does not mean that the transform is unchanged.
    EXPECT_FALSE(x.parse(QStringLiteral("2 0 0 0 bad 0 0 0 2 1 1 1")));
    EXPECT_EQ(x.m[0], 2.0);
    EXPECT_EQ(x.m[4], 0.0) << "the entry that does not convert becomes 0";
    EXPECT_EQ(x.m[8], 1.0) << "the later ones keep their values";

    Mesh3mf::Xform turn, shift, both;
    ASSERT_TRUE(turn.parse(QStringLiteral("0 1 0 -1 0 0 0 0 1 0 0 0"))); // (x, y) -> (-y, x)
    ASSERT_TRUE(shift.parse(QStringLiteral("1 0 0 0 1 0 0 0 1 5 0 0")));
    // The first argument is the outer transform, the second the inner one. (1, 0, 0) moves to (6,
    // 0, 0) and turns to (0, 6, 0); with the arguments swapped it would end at (5, 1, 0).
    both.concat(turn, shift);
    double out[3];
    both.apply(1, 0, 0, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 6.0) << "shifted first, then turned";
    EXPECT_EQ(out[2], 0.0);
}

TEST(Mesh3mf, InnerComponentActsFirst)
{
    const QByteArray resources =
        triangleObject(1) +
        "<object id=\"2\"><components><component objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 5 0 0\"/>"
        "</components></object>";
    const auto r = read3mf(modelPackage(
        QStringLiteral("assembly.3mf"),
        model(resources, "<build><item objectid=\"2\" transform=\"0 1 0 -1 0 0 0 0 1 0 0 0\"/></build>")));
    ASSERT_TRUE(r->ok) << qPrintable(r->error);
    ASSERT_EQ(r->reader.triangles.size(), 1);
    const MeshTriangle& t = r->reader.triangles.at(0);
    EXPECT_EQ(t.b[0], 0.0);
    EXPECT_EQ(t.b[1], 6.0); // (1, 0, 0) shifted to (6, 0, 0), then turned
}

QByteArray chain(int levels)
{
    // Object 0 holds a triangle and starts a chain of components `levels` deep.
    QByteArray resources =
        "<object id=\"0\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" "
        "z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertices><triangles><triangle v1=\"0\" "
        "v2=\"1\" v3=\"2\"/></triangles></mesh><components><component objectid=\"1\"/>"
        "</components></object>";
    // Objects 1 to levels - 1 hold only a link to the next, and the object numbered `levels` ends
    // the chain with a triangle. That one lies `levels` component steps below object 0, so a count
    // of 2 means that the bottom was reached, and 1 that only object 0 gave its triangle.
    for (int k = 1; k < levels; ++k)
        resources += "<object id=\"" + QByteArray::number(k) + "\"><components><component objectid=\"" +
                     QByteArray::number(k + 1) + "\"/></components></object>";
    resources += triangleObject(levels);
    return model(resources, "<build><item objectid=\"0\"/></build>");
}

TEST(Mesh3mf, NestingLimit)
{
    const auto sixteen = read3mf(modelPackage(QStringLiteral("deep16.3mf"), chain(16)));
    ASSERT_TRUE(sixteen->ok);
    EXPECT_EQ(sixteen->reader.triangles.size(), 2) << "16 levels are followed";
    EXPECT_TRUE(sixteen->reader.notes.isEmpty());

    const auto seventeen = read3mf(modelPackage(QStringLiteral("deep17.3mf"), chain(17)));
    ASSERT_TRUE(seventeen->ok);
    EXPECT_EQ(seventeen->reader.triangles.size(), 1);
    EXPECT_EQ(seventeen->reader.notes,
              QStringList{QStringLiteral("Components nest too deeply; stopped following them.")});
}

TEST(Mesh3mf, NoBuildSection)
{
    // Object 2 is written ahead of object 1 so that file order and id order differ. Object 1 gives
    // two triangles facing opposite ways, object 2 gives one, and object 3, an assembly, is not
    // placed: 3 triangles from 2 objects.
    const QByteArray resources =
        triangleObject(2) + triangleObject(1, "<triangle v1=\"0\" v2=\"2\" v3=\"1\"/>") +
        "<object id=\"3\"><components><component objectid=\"1\"/></components></object>";
    const auto r = read3mf(modelPackage(QStringLiteral("nobuild.3mf"), model(resources, "")));
    ASSERT_TRUE(r->ok) << qPrintable(r->error);
    EXPECT_EQ(r->reader.triangles.size(), 3) << "every mesh object once, assemblies not";
    EXPECT_EQ(r->reader.placedCount, 2);
    EXPECT_EQ(r->reader.triangles.at(0).normal[2], 1.0) << "ascending ids: object 1 first";
    // This entry tells the two orders apart: taken in file order, the second triangle would be the
    // first of object 1, with a normal of +1.
    EXPECT_EQ(r->reader.triangles.at(1).normal[2], -1.0);
    EXPECT_EQ(r->reader.notes,
              QStringList{QStringLiteral("No build section; every object was taken where it stands.")});
}

TEST(Mesh3mf, NotesStopAtEight)
{
    QByteArray build = "<build>";
    for (int i = 0; i < 20; ++i)
        build += "<item objectid=\"" + QByteArray::number(100 + i) + "\"/>";
    // The one item whose object exists comes last, after twenty without. It gives the model a
    // triangle, without which the read would fail, and shows that items are still handled once the
    // notes are full. 20 + 1 makes the 21 placed.
    build += "<item objectid=\"1\"/></build>";
    const auto r = read3mf(modelPackage(QStringLiteral("absent.3mf"), model(triangleObject(1), build)));
    ASSERT_TRUE(r->ok);
    ASSERT_EQ(r->reader.notes.size(), 8);
    EXPECT_EQ(r->reader.notes.first(),
              QStringLiteral("An item refers to object 100, which is not in the file."));
    EXPECT_EQ(r->reader.notes.last(),
              QStringLiteral("An item refers to object 107, which is not in the file."));
    EXPECT_EQ(r->reader.placedCount, 21) << "absent objects count as placed";
}

TEST(Mesh3mf, UnknownUnitProductionItemAndBadIndices)
{
    // The object has three vertices, so index 3 is one past the end and -1 lies before the start.
    // Of its four triangles the first and the last remain.
    const QByteArray object =
        triangleObject(1, "<triangle v1=\"0\" v2=\"1\" v3=\"3\"/><triangle v1=\"-1\" v2=\"1\" "
                          "v3=\"2\"/><triangle v1=\"2\" v2=\"1\" v3=\"0\"/>");
    // The only item is skipped for its p:path, which leaves nothing placed. The reader then falls
    // back to taking the objects where they stand, with the same note as for a file without a
    // build section.
    const auto r =
        read3mf(modelPackage(QStringLiteral("furlong.3mf"),
                             model(object, "<build><item p:path=\"/3D/other.model\" objectid=\"1\"/></build>",
                                   "unit=\"furlong\"")));
    ASSERT_TRUE(r->ok) << qPrintable(r->error);
    EXPECT_EQ(r->reader.unitScale, 1.0);
    EXPECT_EQ(r->reader.triangles.size(), 2)
        << "an index equal to the vertex count, or negative, drops that triangle";
    EXPECT_EQ(r->reader.notes,
              (QStringList{
                  QStringLiteral("Unknown unit \"furlong\"; treated as millimetres."),
                  QStringLiteral("An item refers to geometry in another file (production extension) and was "
                                 "skipped."),
                  QStringLiteral("No build section; every object was taken where it stands.")}));
}

struct ErrorCase {
    const char* label;
    QList<TestZipEntry> entries;
    QString error;
};

TEST(Mesh3mf, Errors)
{
    // The Type ends in 3dmodel here and in 3DModel in the relationships test. The expected error
    // names this Target, so the part is looked up through either spelling.
    const QByteArray relsToAbsent = "<Relationships><Relationship Target=\"/3D/absent.model\" "
                                    "Type=\"http://x/3dmodel\"/></Relationships>";
    // The fourth and fifth arguments of an entry state a size and a CRC that do not fit its data;
    // both faults end in the text "could not be read". XML that breaks off or declares an external
    // entity is reported as malformed. The cases no_objects and no_triangles are well-formed and
    // fail only because they leave no geometry to return.
    const ErrorCase cases[] = {
        {"no_model",
         {TestZipEntry("readme.txt", "hello")},
         QStringLiteral("This is not a 3MF file, or it has no model inside it.")},
        {"absent_part",
         {TestZipEntry("_rels/.rels", relsToAbsent)},
         QStringLiteral("The 3MF is missing its model part (/3D/absent.model).")},
        {"bad_crc",
         {TestZipEntry("3D/3dmodel.model", model(triangleObject(1), ""), false, {}, 0x12345678u)},
         QStringLiteral("The model inside this 3MF could not be read.")},
        {"declares_4_gib",
         {TestZipEntry("3D/3dmodel.model", model(triangleObject(1), ""), false, 0xFFFFFFFFu)},
         QStringLiteral("The model inside this 3MF could not be read.")},
        {"malformed",
         {TestZipEntry("3D/3dmodel.model", "<model><resources>")},
         QStringLiteral("The model inside this 3MF is malformed: ")},
        {"no_objects",
         {TestZipEntry("3D/3dmodel.model", model("", "<build/>"))},
         QStringLiteral("This 3MF declares no objects.")},
        {"no_triangles",
         {TestZipEntry("3D/3dmodel.model",
                       model("<object id=\"1\"/>", "<build><item objectid=\"1\"/></build>"))},
         QStringLiteral("This 3MF holds no triangles.")},
        {"external_entity",
         {TestZipEntry("3D/3dmodel.model",
                       "<?xml version=\"1.0\"?><!DOCTYPE model [<!ENTITY e SYSTEM "
                       "\"file:///etc/passwd\">]><model><resources><object id=\"1\" name=\"&e;\"/>"
                       "</resources></model>")},
         QStringLiteral("The model inside this 3MF is malformed: ")},
    };
    for (const ErrorCase& c : cases) {
        const QString path = package(QStringLiteral("err-%1.3mf").arg(QLatin1String(c.label)), c.entries);
        ASSERT_FALSE(path.isEmpty()) << c.label;
        QElapsedTimer timer;
        timer.start();
        const auto r = read3mf(path);
        // These packages are tiny, so a second is ample. A reader that set out to produce the 4
        // GiB one of them declares would be likely to overrun it.
        EXPECT_LT(timer.elapsed(), 1000) << c.label;
        EXPECT_FALSE(r->ok) << c.label;
        EXPECT_TRUE(r->error.startsWith(c.error)) << c.label << ": " << qPrintable(r->error);
        EXPECT_TRUE(r->reader.triangles.isEmpty()) << c.label;
    }
    const auto notZip = read3mf(writeFile(QStringLiteral("plain.3mf"), "PK but not a zip"));
    EXPECT_EQ(notZip->error, QStringLiteral("This is not a 3MF file, or it has no model inside it."));
    EXPECT_FALSE(Mesh3mf::looksLike3mf(QDir::temp().filePath(QStringLiteral("plain.3mf"))));
}

TEST(Mesh3mf, TooManyEntries)
{
    // The model is well-formed and comes first, so only the number of entries, 10,001 with the
    // padding, can be the reason for the refusal.
    QList<TestZipEntry> entries;
    entries.append(
        TestZipEntry("3D/3dmodel.model", model(triangleObject(1), "<build><item objectid=\"1\"/></build>")));
    for (int i = 0; i < 10000; ++i)
        entries.append(TestZipEntry("pad/" + QByteArray::number(i), {}, false));
    const auto r = read3mf(package(QStringLiteral("entries.3mf"), entries));
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->error, QStringLiteral("The model inside this 3MF could not be read."));
}

TEST(Mesh3mf, ComponentCycleAndWideFanEndQuickly)
{
    const QString nesting = QStringLiteral("Components nest too deeply; stopped following them.");
    {
        // An object that holds itself.
        const QByteArray self =
            "<object id=\"1\"><mesh><vertices><vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" "
            "y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/></vertices><triangles><triangle "
            "v1=\"0\" v2=\"1\" v3=\"2\"/></triangles></mesh><components><component objectid=\"1\" "
            "transform=\"1 0 0 0 1 0 0 0 1 1 0 0\"/></components></object>";
        QElapsedTimer timer;
        timer.start();
        const auto r = read3mf(
            modelPackage(QStringLiteral("cycle.3mf"), model(self, "<build><item objectid=\"1\"/></build>")));
        EXPECT_LT(timer.elapsed(), 1000);
        ASSERT_TRUE(r->ok);
        // Followed down to the nesting limit, the object would be placed 17 times, at depths 0 to
        // 16, one unit further along x at each step. A single triangle shows that the cycle is cut
        // on the first return to the object.
        EXPECT_EQ(r->reader.triangles.size(), 1);
        EXPECT_EQ(r->reader.notes, QStringList{nesting});
    }
    for (const int levels : {16, 17}) {
        // A fan 1000 wide at every level over an object with no triangles:
        // 1000^16 paths, none of which places anything.
        QByteArray resources = triangleObject(100);
        // Object k holds 1000 links to object k + 1, and the last one, levels + 1, is empty. With
        // 16 levels that last object lies at depth 16, which is still followed; with 17 it lies
        // one step too deep. The paths are far too many to walk, so the reader has to finish such
        // a branch without visiting them all.
        for (int k = 1; k <= levels; ++k) {
            resources += "<object id=\"" + QByteArray::number(k) + "\"><components>";
            const QByteArray one = "<component objectid=\"" + QByteArray::number(k + 1) + "\"/>";
            for (int i = 0; i < 1000; ++i)
                resources += one;
            resources += "</components></object>";
        }
        resources += "<object id=\"" + QByteArray::number(levels + 1) + "\"/>";
        QElapsedTimer timer;
        timer.start();
        // Object 100 is placed by a second item behind the fan. It keeps the read from failing for
        // want of triangles, and its triangle shows that cutting the fan does not stop the items
        // that follow.
        const auto r = read3mf(
            modelPackage(QStringLiteral("fan%1.3mf").arg(levels),
                         model(resources, "<build><item objectid=\"1\"/><item objectid=\"100\"/></build>")));
        EXPECT_LT(timer.elapsed(), 1000) << levels;
        ASSERT_TRUE(r->ok) << levels;
        EXPECT_EQ(r->reader.triangles.size(), 1) << levels;
        if (levels == 16) {
            EXPECT_TRUE(r->reader.notes.isEmpty());
        } else {
            EXPECT_EQ(r->reader.notes, QStringList(8, nesting)) << "one note per path cut, up to eight";
        }
    }
}

TEST(Mesh3mf, TriangleLimitNote)
{
    const LimitGuard guard(10);
    const QString note = QStringLiteral("The model has more than 10 triangles; the rest were left out.");
    EXPECT_EQ(MeshLimits::triangleLimitNote(), note);
    QByteArray twelve;
    for (int i = 0; i < 11; ++i)
        twelve += "<triangle v1=\"0\" v2=\"1\" v3=\"2\"/>";
    const auto one =
        read3mf(modelPackage(QStringLiteral("limit.3mf"),
                             model(triangleObject(1, twelve), "<build><item objectid=\"1\"/></build>")));
    ASSERT_TRUE(one->ok);
    EXPECT_EQ(one->reader.triangles.size(), 10);
    EXPECT_EQ(one->reader.notes, QStringList{note});

    // Twelve placements of a one-triangle object: the emitted objects (the
    // assembly and its parts) reach the same bound.
    QByteArray resources = triangleObject(1) + "<object id=\"2\"><components>";
    for (int i = 0; i < 12; ++i)
        resources += "<component objectid=\"1\"/>";
    resources += "</components></object>";
    const auto fan = read3mf(modelPackage(QStringLiteral("limit-fan.3mf"),
                                          model(resources, "<build><item objectid=\"2\"/></build>")));
    ASSERT_TRUE(fan->ok);
    // The assembly itself counts as the first of the ten emitted objects, which leaves room for
    // nine parts with one triangle each. Counting triangles alone would have given ten.
    EXPECT_EQ(fan->reader.triangles.size(), 9);
    EXPECT_EQ(fan->reader.notes, QStringList{note});
}

TEST(Mesh3mf, DefaultLimitNote)
{
    EXPECT_EQ(MeshLimits::triangleLimitNote(),
              QStringLiteral("The model has more than 40,000,000 triangles; the rest were left out."));
}

} // namespace

namespace {

// One line per package of data/zip64-facts.txt (written with the packages by make-zip64.sh):
// its triangle count and the extent of its vertices, as Python's XML reader measured them.
struct PackageFacts {
    // Stays -1 when the facts file cannot be opened or does not list the package, which the
    // caller's ASSERT_GT turns into a failure.
    int triangles = -1;
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
};

PackageFacts packageFacts(const QString& name)
{
    PackageFacts f;
    QFile file(QStringLiteral(HB_MESH_DATA "/zip64-facts.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return f;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() < 10 || QString::fromUtf8(w.at(0)) != name)
            continue;
        // Counted from 0, column 2 is the triangle count, the lows start at column 4 and the highs
        // at column 8. The loop does not stop at a match, so the last line with a given name wins.
        f.triangles = w.at(2).toInt();
        for (int i = 0; i < 3; ++i) {
            f.min[i] = w.at(4 + i).toDouble();
            f.max[i] = w.at(8 + i).toDouble();
        }
    }
    return f;
}

} // namespace

// Packages whose entries other programs wrote in ZIP64 form (sizes and offsets only in the
// ZIP64 field, or after the data in a data descriptor) read like any other, through the
// reader and through the mesh import's one road.
TEST(Mesh3mf, Zip64PackagesOfOtherWriters)
{
    for (const char* name : {"openscad-block.3mf", "infozip-zip64.3mf", "python-streamed.3mf"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(HB_MESH_DATA "/") + QLatin1String(name);
        const PackageFacts f = packageFacts(QLatin1String(name));
        ASSERT_GT(f.triangles, 0);
        EXPECT_TRUE(Mesh3mf::looksLike3mf(path));
        const auto r = read3mf(path);
        ASSERT_TRUE(r->ok) << qPrintable(r->error);
        ASSERT_EQ(r->reader.triangles.size(), f.triangles);
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        for (const MeshTriangle& t : r->reader.triangles)
            for (const double* p : {t.a, t.b, t.c})
                for (int i = 0; i < 3; ++i) {
                    lo[i] = std::min(lo[i], p[i]);
                    hi[i] = std::max(hi[i], p[i]);
                }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], f.min[i], 1e-6) << i;
            EXPECT_NEAR(hi[i], f.max[i], 1e-6) << i;
        }
        StlFile file(path, StlFile::Read);
        ASSERT_TRUE(file.isOpen()) << qPrintable(file.errorText);
        int facets = 0;
        StlFile::Facet facet;
        while (file.readFacet(&facet))
            ++facets;
        EXPECT_EQ(facets, f.triangles);
    }
}

// A ZIP64 entry whose extra field lacks the values its marks promise, or whose data fails
// its CRC, is refused with the reader's text, never read as 4 GiB.
TEST(Mesh3mf, Zip64EntryWithBrokenFieldsIsRefused)
{
    QFile source(QStringLiteral(HB_MESH_DATA "/openscad-block.3mf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    // The first central record is found by its signature. A chance match inside the packed data
    // would put all the offsets below wrong, which the check of the name 46 bytes further on
    // guards against.
    const qsizetype central = good.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    const qsizetype extra = central + 46 + 16; // the model part's record comes first
    ASSERT_EQ(good.mid(central + 46, 16), QByteArray("3D/3dmodel.model"));
    // The length of 2 has to be given, because the second byte is a zero and would otherwise end
    // the literal. The bytes are the field's id, 1, with the low byte first.
    ASSERT_EQ(good.mid(extra, 2), QByteArray("\x01\x00", 2)) << "the ZIP64 field opens the extra field";
    struct Case {
        const char* label;
        std::function<void(QByteArray&)> damage;
    };
    // Each case changes one byte of the central record. A 9 in place of the id leaves no field
    // with id 1. The byte at extra + 2 is the low byte of the field's length, and 8 leaves room
    // for a single 8-byte value. The CRC starts at offset 16 of the record, and an XOR with a
    // nonzero value changes its byte whatever it was.
    const Case cases[] = {
        {"no ZIP64 field", [&](QByteArray& b) { b[extra] = '\x09'; }},
        {"a field too short for its marks", [&](QByteArray& b) { b[extra + 2] = '\x08'; }},
        {"data that fails its CRC", [&](QByteArray& b) { b[central + 16] = char(b[central + 16] ^ 0x5a); }},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.damage(bytes);
        const auto r = read3mf(writeFile(QStringLiteral("broken-zip64.3mf"), bytes));
        EXPECT_FALSE(r->ok) << c.label;
        EXPECT_EQ(r->error, QStringLiteral("The model inside this 3MF could not be read.")) << c.label;
    }
}

namespace {

// What Python's zipfile (an outside reader) finds in an archive: the entry's inflated size
// as its records state it, and whether every entry's data inflates to its CRC ("ok").
QString pythonZipCheck(const QString& path, const QString& entry)
{
    QProcess python;
    // After -c the path becomes sys.argv[1] and the entry sys.argv[2]. testzip() returns None or
    // the name of the first bad entry, so a damaged archive prints that name where "ok" would
    // stand.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "bad = z.testzip()\n"
                                 "print(z.getinfo(sys.argv[2]).file_size, 'ok' if bad is None else bad)\n"),
                  path, entry});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

} // namespace

// ZIP64 entries whose inflated part passes 64 KiB with long runs of one byte. Where the
// last codes of such a stream (a match or a literal, then the end code) share its last byte,
// zlib has taken all the input while it still holds output for the next chunk; every entry
// is read to its stated size and CRC, as Python's zipfile reads them. Which line break
// places make that happen depends on the codes, so each size comes in many layouts: the
// model part with a line break moved through the run before its closing tag, and with the
// run after the closing tag.
TEST(Mesh3mf, Zip64EntriesWithLongRunsPastOneChunk)
{
    const QByteArray xml = model(triangleObject(1), "<build><item objectid=\"1\"/></build>");
    const QByteArray body = xml.left(xml.lastIndexOf("</model>"));
    // Each size lies just past a multiple of 65536, namely 65536 + 1, 2 * 65536 + 43 and 5 * 65536
    // + 1, so a small rest of output follows the full chunks.
    for (const qsizetype size : {qsizetype(65537), qsizetype(131115), qsizetype(327681)}) {
        SCOPED_TRACE(size);
        QList<TestZipEntry> entries;
        QList<QByteArray> parts;
        for (int k = 0; k < 64; ++k) {
            // The 8 is the length of </model>, so the part comes to exactly `size` bytes, and the
            // line break replaces a space to keep it so.
            QByteArray part = body + QByteArray(size - body.size() - 8, ' ') + "</model>";
            part[body.size() + k] = '\n';
            parts.append(part);
        }
        // White space after the root element is still well-formed XML. Here the line break stands
        // 256 to 287 bytes into the run.
        for (int k = 256; k < 288; ++k) {
            QByteArray part = body + "</model>" + QByteArray(size - body.size() - 8, ' ');
            part[body.size() + 8 + k] = '\n';
            parts.append(part);
        }
        entries.append(TestZipEntry("3D/3dmodel.model", parts.first()));
        for (qsizetype i = 0; i < parts.size(); ++i)
            entries.append(TestZipEntry("runs/" + QByteArray::number(i) + ".model", parts.at(i)));
        const QByteArray archive = TestZip::zip64Bytes(entries);
        ASSERT_FALSE(archive.isEmpty());
        const QString path = writeFile(QStringLiteral("zip64-runs.3mf"), archive);
        // The outside check comes first: if it holds, a failure further down lies with the reader
        // and not with the archive that TestZip made.
        EXPECT_EQ(pythonZipCheck(path, QStringLiteral("3D/3dmodel.model")),
                  QString::number(size) + QStringLiteral(" ok"));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QByteArray read;
            bool missing = true;
            EXPECT_TRUE(Mesh3mf::readZipEntry(path, QStringLiteral("runs/%1.model").arg(i), &read, &missing))
                << "layout " << i;
            // Compared inside EXPECT_TRUE so that a mismatch does not print two arrays of up to
            // 327,681 bytes.
            EXPECT_TRUE(read == parts.at(i)) << "layout " << i;
        }
        const auto r = read3mf(path);
        ASSERT_TRUE(r->ok) << qPrintable(r->error);
        EXPECT_EQ(r->reader.triangles.size(), 1);
        // The model part with one byte of its packed data changed fails its CRC.
        QByteArray damaged = archive;
        // The model part was appended first, so its local header starts at offset 0: 30 fixed
        // bytes, 16 for the name and 20 for the ZIP64 field, which are 4 of id and length and two
        // 8-byte sizes. The packed data begins at 66, and a change to the header's layout would
        // move it.
        const qsizetype packedAt = 30 + 16 + 20;
        damaged[packedAt + 3] = char(damaged[packedAt + 3] ^ 0x41);
        EXPECT_FALSE(read3mf(writeFile(QStringLiteral("zip64-runs-damaged.3mf"), damaged))->ok);
    }
}
