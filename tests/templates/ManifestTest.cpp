// The template manifest: the exact bytes written, the rules of reading, and
// what a manifest from outside is allowed to bring.
#include "TemplateFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <climits>

using namespace TemplateFixtures;

namespace {

// Checks both directions of the manifest: manifestJson turns a TemplateInfo into JSON bytes, and
// applyManifestJson lays JSON over a TemplateInfo that may already hold values. Several reading
// tests go through applied(), which starts from recognisable old values, so the result shows
// whether a member was taken, kept or cleared. The later tests push sizes, lists and texts past
// their limits.
TEST(Manifest, WelcomeInSignIsExactlyNameAndCategory)
{
    EXPECT_EQ(TemplateCatalog::manifestJson(welcome()),
              QByteArray("{\n    \"category\": \"Sign\",\n    \"name\": \"Welcome\"\n}\n"));
}

TEST(Manifest, WrittenMembersFollowTheirConditions)
{
    struct Row {
        const char* label;
        void (*fill)(TemplateInfo&);
        QStringList present;
    };
    // The expected names are in alphabetical order because QJsonObject::keys() returns them
    // sorted, whatever order the fields were set in.
    const Row rows[] = {
        {"12 x 0 writes no size", [](TemplateInfo& t) { t.length = 12; }, {"category", "name"}},
        {"12 x 8 x 0 writes the three members", [](TemplateInfo& t) { t.length = 12, t.width = 8; },
         {"category", "name", "size"}},
        {"carve times", [](TemplateInfo& t) { t.carveSeconds = {-1, 3600, -1, 5000}; },
         {"carveSeconds", "category", "name"}},
        {"texts and lists",
         [](TemplateInfo& t) {
             t.description = "d", t.machineTarget = "m", t.generator = "fence", t.tags = {"a"}, t.bits = {"b"};
         },
         {"bits", "category", "description", "generator", "machineTarget", "name", "tags"}},
    };
    for (const Row& r : rows) {
        TemplateInfo t = welcome();
        r.fill(t);
        const QJsonObject o = QJsonDocument::fromJson(TemplateCatalog::manifestJson(t)).object();
        EXPECT_EQ(o.keys(), r.present) << r.label;
    }
    TemplateInfo t = welcome();
    t.length = 12, t.width = 8;
    t.carveSeconds = {-1, 3600, -1, 5000};
    const QJsonObject o = QJsonDocument::fromJson(TemplateCatalog::manifestJson(t)).object();
    // The default of -1 tells a missing thickness from one written as 0.
    EXPECT_EQ(o.value("size").toObject().value("thickness").toDouble(-1), 0);
    // Slots that hold -1 are left out; slots 1 and 3 are written as normal and optimal.
    EXPECT_EQ(o.value("carveSeconds").toObject().keys(), QStringList({"normal", "optimal"}));
    EXPECT_EQ(o.value("carveSeconds").toObject().value("optimal").toInt(), 5000);
}

TEST(Manifest, RoundTripKeepsEveryField)
{
    TemplateInfo t = welcome();
    t.description = QStringLiteral("Two lines\nof text");
    t.tags = {"door", "house"};
    t.bits = {"1/8\" Cutting"};
    t.machineTarget = QStringLiteral("Tarvish 2");
    t.length = 12, t.width = 8, t.thickness = 0.75;
    t.carveSeconds = {100, 200, 300, 400};
    TemplateInfo r;
    TemplateCatalog::applyManifestJson(TemplateCatalog::manifestJson(t), r);
    EXPECT_EQ(r.name, t.name);
    EXPECT_EQ(r.category, t.category);
    EXPECT_EQ(r.description, t.description);
    EXPECT_EQ(r.tags, t.tags);
    EXPECT_EQ(r.bits, t.bits);
    EXPECT_EQ(r.machineTarget, t.machineTarget);
    EXPECT_EQ(r.length, 12);
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.thickness, 0.75);
    EXPECT_EQ(r.carveSeconds, t.carveSeconds);
}

TemplateInfo applied(const QByteArray& json)
{
    TemplateInfo t;
    t.name = QStringLiteral("file");
    t.category = QStringLiteral("folder");
    t.description = QStringLiteral("old");
    t.carveSeconds = {7, 7, 7, 7};
    TemplateCatalog::applyManifestJson(json, t);
    return t;
}

TEST(Manifest, ReadingRules)
{
    struct Row {
        const char* json;
        const char* name;
        const char* category;
        const char* description;
        int draft;
    };
    // An empty name, or a name or category that is not a text, keeps the old value, but the
    // description is cleared even when the manifest has none. A draft time loses its fraction,
    // 12.9 to 12; a text, a negative number or one above INT_MAX leaves the 7 in place.
    const Row rows[] = {
        {R"({"name": "", "category": 5})", "file", "folder", "", 7},
        {R"({"name": 3, "description": 5})", "file", "folder", "", 7},
        {R"({"name": "Oak", "category": "Sign", "description": "x"})", "Oak", "Sign", "x", 7},
        {R"({"carveSeconds": {"draft": 12.9}})", "file", "folder", "", 12},
        {R"({"carveSeconds": {"draft": "12"}})", "file", "folder", "", 7},
        {R"({"carveSeconds": {"draft": -5}})", "file", "folder", "", 7},
        {R"({"carveSeconds": {"draft": 1e300}})", "file", "folder", "", 7},
        {R"({"carveSeconds": {"draft": 2147483647}})", "file", "folder", "", INT_MAX},
        {R"({"carveSeconds": {"draft": 2147483648}})", "file", "folder", "", 7},
        {R"({"name": "A\u0000B\u001fC\u007f\u0085D"})", "ABCD", "folder", "", 7},
    };
    for (const Row& r : rows) {
        const TemplateInfo t = applied(r.json);
        EXPECT_EQ(t.name, QString::fromUtf8(r.name)) << r.json;
        EXPECT_EQ(t.category, QString::fromUtf8(r.category)) << r.json;
        EXPECT_EQ(t.description, QString::fromUtf8(r.description)) << r.json;
        EXPECT_EQ(t.carveSeconds[0], r.draft) << r.json;
    }
}

TEST(Manifest, NotJsonOrNotAnObjectChangesNothing)
{
    // A valid object without a description would clear the old one; a text that does not parse, or
    // whose top level is not an object, must leave even that alone.
    for (const char* json : {"", "[1, 2]", "{\"name\": ", "\"text\"", "\xff\xfe"}) {
        const TemplateInfo t = applied(json);
        EXPECT_EQ(t.name, QStringLiteral("file")) << json;
        EXPECT_EQ(t.description, QStringLiteral("old")) << json;
    }
}

TEST(Manifest, SizesOutsideZeroToTenThousandInchesAreZero)
{
    struct Row {
        const char* json;
        double length;
    };
    // The upper limit is included: 10000 passes, 10000.5 becomes 0. The number 1e400 is beyond the
    // range of a double, and a number given as text is not converted.
    const Row rows[] = {
        {R"({"size": {"length": 12, "width": 8}})", 12},
        {R"({"size": {"length": -1, "width": 8}})", 0},
        {R"({"size": {"length": 1e400, "width": 8}})", 0},
        {R"({"size": {"length": 10000, "width": 8}})", 10000},
        {R"({"size": {"length": 10000.5, "width": 8}})", 0},
        {R"({"size": {"length": "12", "width": 8}})", 0},
        {R"({"size": 5})", 0},
    };
    for (const Row& r : rows) {
        const TemplateInfo t = applied(r.json);
        EXPECT_EQ(t.length, r.length) << r.json;
        // No row gives a thickness, and a missing one reads as 0.
        EXPECT_EQ(t.thickness, 0) << r.json;
    }
}

TEST(Manifest, ListsAppendAndStopAtOneHundred)
{
    const QByteArray twice = R"({"tags": ["a", 5, "b"], "bits": ["x"]})";
    TemplateInfo t;
    TemplateCatalog::applyManifestJson(twice, t);
    // Applying the same manifest again adds to the lists instead of replacing them, and repeats
    // are kept. The 5 is not a text and is skipped both times.
    TemplateCatalog::applyManifestJson(twice, t);
    EXPECT_EQ(t.tags, QStringList({"a", "b", "a", "b"}));
    EXPECT_EQ(t.bits, QStringList({"x", "x"}));

    QByteArray many = "{\"tags\": [";
    for (int i = 0; i < 100000; ++i)
        many += (i ? ",\"t" : "\"t") + QByteArray::number(i) + '"';
    many += "]}";
    TemplateInfo m;
    TemplateCatalog::applyManifestJson(many, m);
    // The list is already full when this second pass starts, so the limit holds for the total and
    // not for each call.
    TemplateCatalog::applyManifestJson(many, m);
    EXPECT_EQ(m.tags.size(), 100);
}

TEST(Manifest, LongTextsAreCut)
{
    // Each text is 10 MiB long. Texts over the limit are shortened, not refused, and a single tag
    // has the same limit of 200 as a name.
    const QByteArray ten(10 * 1024 * 1024, 'x');
    const QByteArray json = "{\"name\": \"" + ten + "\", \"category\": \"" + ten + "\", \"description\": \"" + ten +
                            "\", \"tags\": [\"" + ten + "\"]}";
    TemplateInfo t;
    TemplateCatalog::applyManifestJson(json, t);
    EXPECT_EQ(t.name.size(), 200);
    EXPECT_EQ(t.category.size(), 200);
    EXPECT_EQ(t.description.size(), 4000);
    ASSERT_EQ(t.tags.size(), 1);
    EXPECT_EQ(t.tags[0].size(), 200);
}

TEST(Manifest, DescriptionKeepsItsLineBreaksAndLosesOtherControls)
{
    // The raw string passes the escapes on to the JSON parser. The carriage return and the escape
    // character are dropped, while the [2J after it is ordinary text and stays.
    const TemplateInfo t = applied(R"({"description": "one\ntwo\tthree\r\u001b[2J"})");
    EXPECT_EQ(t.description, QStringLiteral("one\ntwo\tthree[2J"));
}

} // namespace
