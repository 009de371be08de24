// The STL reader: text and binary forms, the size check, the line rules, the
// dispatch to the 3MF and OBJ readers, and the errors it records.
#include "MeshTestSupport.h"

#include "LogStreamCapture.h"
#include "TestZip.h"
#include "mesh/StlFile.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Floats in the order of a binary STL record, the normal and then three corners. It is the same
// triangle as in kTextFacet.
const QList<float> kFacet = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};

QByteArray textStl(const QByteArray& body, const QByteArray& name = "part")
{
    return "solid " + name + "\n" + body + "endsolid " + name + "\n";
}

const QByteArray kTextFacet = "facet normal 0 0 1\n"
                              "  outer loop\n"
                              "    vertex 0 0 0\n"
                              "    vertex 1 0 0\n"
                              "    vertex 0 1 0\n"
                              "  endloop\n"
                              "endfacet\n";

// facets and ascii are compared only for a file that opens, error only for one that does not.
// label goes into the file name and the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct OpenCase {
    const char* label;
    QByteArray bytes;
    bool opens;
    int facets;
    bool ascii;
    // The start of the error text of a file that does not open.
    const char* error = "";
};

const char* const kCutShort = "This STL file is cut short";
const char* const kNotStl = "This is not an STL model";
const char* const kTooShort = "This file is too short to be an STL model.";

class StlOpenTable : public ::testing::TestWithParam<OpenCase> {};

TEST_P(StlOpenTable, OpensAndCountsFacets)
{
    const OpenCase& c = GetParam();
    const QString path = writeFile(QStringLiteral("open-%1.stl").arg(QLatin1String(c.label)), c.bytes);
    StlFile file(path, StlFile::Read);
    ASSERT_EQ(file.isOpen(), c.opens) << c.label;
    if (!c.opens) {
        // An empty expected text is the start of any string, so this line alone would pass a row
        // that names no error. The next check still demands that some reason was recorded.
        EXPECT_TRUE(file.errorText.startsWith(QLatin1String(c.error))) << qPrintable(file.errorText);
        EXPECT_FALSE(file.errorText.isEmpty());
        return;
    }
    EXPECT_EQ(file.ascii, c.ascii);
    EXPECT_EQ(readAll(file).size(), c.facets);
    EXPECT_TRUE(file.errorText.isEmpty()) << qPrintable(file.errorText);
}

// A binary file is 84 bytes, 80 of header and 4 of count, plus 50 for each facet. Two facets need
// 184, so one_facet_short with its 134 is cut short, while one_byte_more has 85 where 84 are due
// and is refused as no STL. A count of -1 gets that second message too, 0x7FFFFFFF the first. A
// header that begins with solid does not make a file text when its size fits the binary form, and
// a second solid is left unread without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, StlOpenTable,
    ::testing::Values(
        OpenCase{"empty_binary", binaryStl("hdr", 0, {}), true, 0, false},
        OpenCase{"one_byte_more", binaryStl("hdr", 0, {}) + 'x', false, 0, false, kNotStl},
        OpenCase{"one_facet_short", binaryStl("hdr", 2, {kFacet}), false, 0, false, kCutShort},
        OpenCase{"two_facets", binaryStl("hdr", 2, {kFacet, kFacet}), true, 2, false},
        OpenCase{"negative_count", binaryStl("hdr", -1, {}), false, 0, false, kNotStl},
        OpenCase{"huge_count_short_file", binaryStl("hdr", 0x7FFFFFFF, {kFacet}), false, 0, false, kCutShort},
        // 50 x 85,899,346 is 2^32 + 4: in 32 bits the size check would expect 88 bytes.
        OpenCase{"count_wraps_int", binaryStl("hdr", 85899346, {}) + QByteArray(4, '\0'), false, 0, false,
                 kCutShort},
        OpenCase{"binary_header_solid", binaryStl("solid binary part", 1, {kFacet}), true, 1, false},
        OpenCase{"text", textStl(kTextFacet + kTextFacet), true, 2, true},
        OpenCase{
            "text_crlf_tabs_blank_lines",
            "solid part\r\n\r\n\tfacet normal 0 0 1\r\n\t\touter loop\r\n\t\t\tvertex 0 0 0\r\n"
            "\t\t\tvertex 1 0 0\r\n\n\n\t\t\tvertex 0 1 0\r\n\t\tendloop \r\n\tendfacet\r\nendsolid part\r\n",
            true, 1, true},
        OpenCase{"solid_without_name", "solid\n" + kTextFacet + "endsolid\n", false, 0, false,
                 "This STL file could not be read: it begins as a text STL"},
        OpenCase{"empty_file", QByteArray(), false, 0, false, kTooShort},
        OpenCase{"two_solids_first_only", textStl(kTextFacet) + textStl(kTextFacet + kTextFacet, "second"),
                 true, 1, true}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

TEST(StlFile, BinaryFacetsAndTitle)
{
    // The title should stop at the zero byte and shrink each run of blanks and tabs to one space,
    // with none left at the ends.
    QByteArray header = "  my   part \t name";
    header.append('\0');
    header.append("ignored");
    const QString path = writeFile(QStringLiteral("title.stl"),
                                   binaryStl(header, 1, {{0, 0, 9, 1.5f, 2, 3, 4, 5, 6, 7, 8, -9}}));
    StlFile file(path, StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.title, QStringLiteral("my part name"));
    EXPECT_EQ(file.binaryFacetCount(), 1);
    StlFile::Facet f;
    f.attribute = 77;
    ASSERT_TRUE(file.readFacet(&f));
    EXPECT_EQ(f.normal, Point3d<double>(0, 0, 9)) << "the file's normal as given";
    EXPECT_EQ(f.vertex[0], Point3d<double>(1.5, 2, 3));
    EXPECT_EQ(f.vertex[2], Point3d<double>(7, 8, -9));
    EXPECT_EQ(f.attribute, 77u) << "an STL source leaves the attribute as the caller set it";
    EXPECT_FALSE(file.readFacet(&f));
    EXPECT_FALSE(file.readFacet(&f)) << "after the last facet it stays false";
    ASSERT_TRUE(file.rewind());
    ASSERT_TRUE(file.readFacet(&f));
    EXPECT_EQ(f.vertex[0], Point3d<double>(1.5, 2, 3));
}

TEST(StlFile, HeaderOfEightyBytesHasNoTerminator)
{
    // Fills the whole header, so no zero byte marks the end of the title. The last byte is given
    // up for it, which leaves 79 of the 80 characters.
    const QByteArray header(80, 'h');
    StlFile file(writeFile(QStringLiteral("full-header.stl"), binaryStl(header, 0, {})), StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.title, QString(79, QLatin1Char('h'))) << "the 80th byte counts as a terminator";
}

TEST(StlFile, TextTitleAndNumbers)
{
    // Exponents, signs and a negative zero are accepted, -0 comparing equal to 0. Words after the
    // third number of a vertex line are ignored, which the long-line cases further down use for
    // their filler.
    const QByteArray body = "facet normal 1e0 -2.5 +3\nouter loop\nvertex 1.25 -0 1e-3\nvertex inf 2 3\n"
                            "vertex 4 5 6 trailing words\nendloop\nendfacet\n";
    StlFile file(writeFile(QStringLiteral("numbers.stl"), textStl(body, "Modèle 1")), StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.title, QStringLiteral("Modèle 1"));
    StlFile::Facet f;
    ASSERT_TRUE(file.readFacet(&f));
    EXPECT_EQ(f.normal, Point3d<double>(1, -2.5, 3));
    EXPECT_EQ(f.vertex[0], Point3d<double>(1.25, 0, 0.001));
    EXPECT_TRUE(std::isinf(f.vertex[1].x)) << "inf parses as a number; the mesh's finite check refuses it";
    EXPECT_EQ(f.vertex[2], Point3d<double>(4, 5, 6));
}

// goodFacets counts what is read before the list ends, quietly or by an error. Unlike in OpenCase,
// error is compared as a whole.
struct SyntaxCase {
    const char* label;
    QByteArray body;
    int goodFacets;
    QString error; // empty: the list ends quietly
};

class StlSyntaxTable : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(StlSyntaxTable, EndsOrRecordsTheLine)
{
    const SyntaxCase& c = GetParam();
    LogStreamCapture log;
    StlFile file(writeFile(QStringLiteral("syntax-%1.stl").arg(QLatin1String(c.label)), textStl(c.body)),
                 StlFile::Read);
    // A faulty facet does not keep a text file from opening: the fault shows only once the facets
    // are read.
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(readAll(file).size(), c.goodFacets);
    EXPECT_EQ(file.errorText, c.error);
    if (!c.error.isEmpty()) {
        EXPECT_TRUE(log.text().contains(QStringLiteral("StlFile: ") + c.error)) << qPrintable(log.text());
    }
}

// length counts the bytes before the line feed. The start takes 13 of them, so 1024 leaves 1011
// filler letters, which stand after the third number and change nothing but the length.
QByteArray longVertexLine(int length)
{
    QByteArray line = "vertex 1 2 3 ";
    line.append(QByteArray(length - line.size(), 'x'));
    return line + "\n";
}

QByteArray facetWithVertexLine(const QByteArray& vertexLine)
{
    return "facet normal 0 0 1\nouter loop\n" + vertexLine +
           "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StlSyntaxTable,
    ::testing::Values(
        // Lines: 1 solid, 2 facet normal, 3 outer loop, 4 vertex ...
        SyntaxCase{"two_number_vertex",
                   kTextFacet + "facet normal 0 0 1\nouter loop\nvertex 1 2\nvertex 1 0 0\nvertex 0 1 0\n", 1,
                   QStringLiteral("Syntax error at line 11")},
        SyntaxCase{"two_number_normal_ends_quietly", kTextFacet + "facet normal 0 1\n", 1, QString()},
        SyntaxCase{"missing_outer_loop", "facet normal 0 0 1\nvertex 0 0 0\n", 0,
                   QStringLiteral("Syntax error at line 3")},
        SyntaxCase{"missing_endloop",
                   "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                   "vertex 0 1 0\nendfacet\n",
                   0, QStringLiteral("Syntax error at line 7")},
        SyntaxCase{"line_of_1024_accepted", facetWithVertexLine(longVertexLine(1024)), 1, QString()},
        // A full-precision line of about 90 characters, which the old 78-character limit cut short.
        SyntaxCase{"full_precision_line",
                   facetWithVertexLine("vertex -1.2345678901234567e+02 -2.3456789012345678e+02 "
                                       "-3.4567890123456789e+02   \n"),
                   1, QString()},
        SyntaxCase{"line_of_1025_is_an_error", kTextFacet + facetWithVertexLine(longVertexLine(1025)), 1,
                   QStringLiteral("Syntax error at line 11")}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return std::string(info.param.label); });

TEST(StlFile, RewindClearsTheError)
{
    StlFile file(writeFile(QStringLiteral("rewind-error.stl"),
                           textStl(kTextFacet + "facet normal 0 0 1\nouter loop\nvertex 1 2\n")),
                 StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(readAll(file).size(), 1);
    EXPECT_FALSE(file.errorText.isEmpty());
    ASSERT_TRUE(file.rewind());
    EXPECT_TRUE(file.errorText.isNull());
    EXPECT_EQ(file.lineNumber, 1);
    EXPECT_EQ(readAll(file).size(), 1);
}

TEST(StlFile, OpenStateErrors)
{
    LogStreamCapture log;
    StlFile file;
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.errorText, QStringLiteral("File not open"));

    StlFile missing(QDir::temp().filePath(QStringLiteral("no such model.stl")), StlFile::Read);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.errorText, QStringLiteral("File not open"));

    const QString path = writeFile(QStringLiteral("twice.stl"), binaryStl("x", 0, {}));
    StlFile twice(path, StlFile::Read);
    ASSERT_TRUE(twice.isOpen());
    // The second open is refused and leaves its text, but the file opened first stays open and can
    // still be closed.
    EXPECT_FALSE(twice.open(path, StlFile::Read));
    EXPECT_EQ(twice.errorText, QStringLiteral("Already open"));
    EXPECT_TRUE(twice.isOpen());
    EXPECT_TRUE(twice.close());
    EXPECT_FALSE(twice.isOpen());
    EXPECT_TRUE(twice.open(path, StlFile::Read)) << "a closed object opens again";
    EXPECT_TRUE(log.text().contains(QStringLiteral("StlFile: Already open\n")));
}

// The folder name mixes a Latin-1 letter with Chinese ones, so a path squeezed through Latin-1 on
// the way would no longer name this folder.
TEST(StlFile, FolderNamedOutsideLatin1)
{
    const QString path = writeFile(QStringLiteral("Modèle-模型/part.stl"), binaryStl("x", 1, {kFacet}));
    ASSERT_FALSE(path.isEmpty());
    StlFile file(path, StlFile::Read);
    ASSERT_TRUE(file.isOpen()) << qPrintable(file.errorText);
    EXPECT_EQ(readAll(file).size(), 1);
}

TEST(StlFile, Buffer)
{
    QByteArray bytes = textStl(kTextFacet);
    // QBuffer works on bytes itself and not on a copy, so the array must outlive the buffer, and
    // the buffer the StlFile that reads it. It is handed over unopened.
    QBuffer buffer(&bytes);
    StlFile file(buffer, StlFile::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.ascii);
    EXPECT_EQ(readAll(file).size(), 1);
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(buffer.isOpen()) << "closing closes the caller's buffer";

    QByteArray junk = "not a model";
    QBuffer bad(&junk);
    StlFile refused(bad, StlFile::Read);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_FALSE(bad.isOpen());
}

TEST(StlFile, DispatchToMeshReaders)
{
    // One triangle in a package whose name ends in .stl, so the content has to pick the reader.
    // The corners are numbered from 0 and no normal is given: the (0, 0, 1) expected below follows
    // from the corner order.
    const QByteArray model =
        "<?xml version=\"1.0\"?>\n"
        "<model unit=\"millimeter\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">"
        "<resources><object id=\"1\" name=\"Box\"><mesh><vertices>"
        "<vertex x=\"0\" y=\"0\" z=\"0\"/><vertex x=\"1\" y=\"0\" z=\"0\"/><vertex x=\"0\" y=\"1\" z=\"0\"/>"
        "</vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/></triangles></mesh></object>"
        "</resources><build><item objectid=\"1\"/></build></model>";
    const QString zipAsStl = QDir::temp().filePath(QStringLiteral("package.stl"));
    ASSERT_TRUE(TestZip::write(zipAsStl, {TestZipEntry("3D/3dmodel.model", model)}));
    StlFile package(zipAsStl, StlFile::Read);
    ASSERT_TRUE(package.isOpen()) << qPrintable(package.errorText);
    EXPECT_EQ(package.meshSource, 1);
    EXPECT_EQ(package.meshUnit, QStringLiteral("millimeter"));
    EXPECT_EQ(package.meshObjects, 1);
    EXPECT_EQ(package.title, QStringLiteral("package"));
    StlFile::Facet f;
    f.attribute = 5;
    ASSERT_TRUE(package.readFacet(&f));
    EXPECT_EQ(f.vertex[1], Point3d<double>(1, 0, 0));
    EXPECT_EQ(f.normal, Point3d<double>(0, 0, 1));
    // The 5 is overwritten, whereas a plain STL file leaves the caller's value in place. Code that
    // reuses one Facet cannot count on either for all sources.
    EXPECT_EQ(f.attribute, 0u);
    EXPECT_FALSE(package.readFacet(&f));
    ASSERT_TRUE(package.rewind());
    EXPECT_TRUE(package.readFacet(&f));
    EXPECT_TRUE(package.close());
    EXPECT_FALSE(package.isOpen());
    EXPECT_TRUE(package.meshTriangles.isEmpty());

    // With this suffix the name decides: the same text opens as an STL under an .stl name, yet
    // here it is refused.
    StlFile named3mf(writeFile(QStringLiteral("text.3mf"), textStl(kTextFacet)), StlFile::Read);
    EXPECT_FALSE(named3mf.isOpen());
    EXPECT_EQ(named3mf.errorText, QStringLiteral("This file is named .3mf but is not a 3MF package."));

    StlFile namedObj(writeFile(QStringLiteral("text.obj"), textStl(kTextFacet)), StlFile::Read);
    EXPECT_FALSE(namedObj.isOpen());
    EXPECT_EQ(namedObj.errorText, QStringLiteral("This OBJ has no vertices in it."))
        << "a .obj goes to the OBJ reader";

    StlFile objByContent(writeFile(QStringLiteral("mesh.stl"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"),
                         StlFile::Read);
    ASSERT_TRUE(objByContent.isOpen());
    EXPECT_EQ(objByContent.meshSource, 2);
    EXPECT_EQ(objByContent.title, QStringLiteral("mesh"));
    EXPECT_EQ(readAll(objByContent).size(), 1);
}

} // namespace
