// The two manifest readers: whatever the one-pass reader takes, it reads
// exactly as the JSON document does, and it declines what it cannot.
#include "TemplateFixtures.h"

#include "templates/ManifestFields.h"

#include <gtest/gtest.h>

#include <bit>

using namespace TemplateFixtures;

namespace {

// Runs manifest texts through readPlain and readDocument and compares the two results field by
// field. A text that readPlain accepts must give the same fields as the document, numbers to the
// last bit. A text it declines must leave the target as it was, so that the document can still be
// read into the same fields. The last test follows that path from outside, where applyManifestJson
// reads a text that readPlain declines.
void expectSameFields(const ManifestFields& a, const ManifestFields& b, const QByteArray& label)
{
    for (int i = 0; i < ManifestFields::TextCount; ++i) {
        EXPECT_EQ(a.texts[i], b.texts[i]) << label.constData() << " text " << i;
        // A null QString equals an empty one under ==, so the null state has to be compared on its
        // own.
        EXPECT_EQ(a.texts[i].isNull(), b.texts[i].isNull()) << label.constData() << " text " << i;
    }
    for (int i = 0; i < ManifestFields::ListCount; ++i)
        EXPECT_EQ(a.lists[i], b.lists[i]) << label.constData() << " list " << i;
    for (int i = 0; i < ManifestFields::SizeCount; ++i) {
        // Leaves the helper before the lines below could read a value from an empty optional.
        ASSERT_EQ(a.sizes[i].has_value(), b.sizes[i].has_value()) << label.constData() << " size " << i;
        if (a.sizes[i]) {
            // Comparing bits also tells 0.0 from -0.0, which == treats as equal.
            EXPECT_EQ(std::bit_cast<quint64>(*a.sizes[i]), std::bit_cast<quint64>(*b.sizes[i]))
                << label.constData() << " size " << i << ": " << *a.sizes[i] << " " << *b.sizes[i];
        }
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(a.seconds[i].has_value(), b.seconds[i].has_value()) << label.constData() << " seconds " << i;
        if (a.seconds[i]) {
            EXPECT_EQ(std::bit_cast<quint64>(*a.seconds[i]), std::bit_cast<quint64>(*b.seconds[i]))
                << label.constData() << " seconds " << i;
        }
    }
}

QByteArray manyTags(int count)
{
    QByteArray json = "{\"tags\": [";
    for (int i = 0; i < count; ++i)
        json += (i ? ", \"t" : "\"t") + QByteArray::number(i) + '"';
    return json + "]}";
}

// Puts depth arrays inside one another within the outer object. The plain reader takes 20 and
// declines 40, so its depth limit lies somewhere between.
QByteArray nested(int depth)
{
    return "{\"name\": \"n\", \"x\": " + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

TEST(ManifestFields, WhatThePlainReaderTakesItReadsAsTheDocumentDoes)
{
    TemplateInfo full = welcome();
    // The literal is split before the e because a hex escape takes in every hex digit after it;
    // unsplit, \x9f would swallow the letter. The word bom further down is split off for the same
    // reason.
    full.description = QString::fromUtf8("Two \"lines\"\nof text\twith \\ and / and \x01 and Gr\xc3\xb6\xc3\x9f"
                                         "e \xe2\x9c\x93 \xf0\x9d\x84\x9e");
    full.tags = {"door", "house"};
    full.bits = {"1/8\" Cutting"};
    full.machineTarget = QStringLiteral("Tarvish 2");
    full.generator = QStringLiteral("fence");
    // 1448 / 128 is exactly 11.3125, while 0.1 has no exact binary form, so the written digits
    // must lead both readers to the same nearest double.
    full.length = 11.3125, full.width = 1448 / 128.0, full.thickness = 0.1;
    full.carveSeconds = {600, 1200, 2400, 4800};
    const QByteArray rows[] = {
        TemplateCatalog::manifestJson(welcome()),
        TemplateCatalog::manifestJson(full),
        "{}",
        " \r\n\t{ \"name\" :\"a\" , \"category\":\"b\" }\r\n\t ",
        R"({"name": "", "description": ""})",
        R"({"name": "a\/b\"c\\d\b\f\n\r\t\u00e9\u20AC\u0000\uffff"})",
        R"({"name": 5, "category": null, "description": true, "machineTarget": ["x"], "generator": {"a": 1}})",
        R"({"tags": "door", "bits": [1, "x", null, ["y"], {"z": "w"}, "v"]})",
        manyTags(150),
        R"({"size": {"length": 0.1, "width": 12.345678901234567, "thickness": 0}})",
        R"({"size": {"length": 0.0000000000000000000001, "width": 0.00000000000000000000001}})",
        R"({"size": {"length": 9007199254740993, "width": 123456789012345678901234567890}})",
        R"({"size": {"length": "12", "width": [], "other": 3, "thickness": 0.30000000000000004}})",
        R"({"size": 5, "carveSeconds": {"draft": 12.9, "normal": "60", "best": 2147483648, "x": []}})",
        R"({"x": [1, {"y": [true, false, null, "s", {}]}], "name": "n", "size": {"length": 2, "x": {"y": 1}}})",
        "{\"name\": \"\xef\xbb\xbf"
        "bom \xef\xbf\xbe\xef\xbf\xbf \xf4\x8f\xbf\xbf\"}",
        nested(20),
    };
    for (const QByteArray& json : rows) {
        ManifestFields document, plain;
        ASSERT_TRUE(ManifestFields::readDocument(json, document)) << json.constData();
        ASSERT_TRUE(ManifestFields::readPlain(json, plain)) << json.constData();
        expectSameFields(plain, document, json);
    }
}

// Short numbers take a quick exact conversion, longer ones the full one: both
// must give the document's double to the last bit.
TEST(ManifestFields, NumbersConvertToTheDocumentsDoubles)
{
    // Some of these sit at the edge of a double's precision: 9007199254740993 is 2 to the power 53
    // plus 1, halfway between two doubles, and rounds to the even one, 9007199254740992.
    QList<QByteArray> numbers{"0",
                              "0.0",
                              "0.5",
                              "0.1",
                              "4.35",
                              "11.3125",
                              "999999999999999",
                              "9999999999999999",
                              "0.000000000000000000001",
                              "0.0000000000000000000001",
                              "9007199254740993",
                              "123456789.12345678",
                              "1.7976931348623157",
                              "2147483647.9999999"};
    // The fixed seed gives the same numbers on every run, so a failure can be repeated. The shift
    // drops the low bits, which have short periods in a generator of this kind.
    unsigned state = 7;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < 3000; ++i) {
        const int digits = 1 + int(next() % 24);
        QByteArray number;
        for (int d = 0; d < digits; ++d)
            number += char('0' + next() % 10);
        // JSON allows no leading zeros: 0042 becomes 42, and 000 keeps one digit and becomes 0.
        while (number.size() > 1 && number[0] == '0')
            number.remove(0, 1);
        const int point = int(next() % unsigned(number.size() + 1));
        // A point at either end would give .5 or 5., which JSON does not allow. With 4715, places
        // 1 to 3 give a fraction such as 47.15, while 0 and 4 leave a whole number.
        if (point > 0 && point < number.size())
            number.insert(point, '.');
        numbers << number;
    }
    for (const QByteArray& number : std::as_const(numbers)) {
        const QByteArray json = "{\"size\": {\"length\": " + number + "}}";
        ManifestFields document, plain;
        ASSERT_TRUE(ManifestFields::readDocument(json, document)) << json.constData();
        ASSERT_TRUE(ManifestFields::readPlain(json, plain)) << json.constData();
        expectSameFields(plain, document, json);
    }
}

TEST(ManifestFields, ThePlainReaderDeclinesWhatItDoesNotReadExactly)
{
    const QByteArray rows[] = {
        // Good JSON the document reads by its own rules.
        R"({"name": "a", "name": "b"})",
        R"({"size": {"length": 1, "length": 2}})",
        R"({"tags": ["a"], "tags": ["b"]})",
        R"({"name": "\ud834\udd1e"})",
        R"({"name": "\udd1e"})",
        R"({"size": {"length": -1}})",
        R"({"size": {"length": 1e3}})",
        R"({"carveSeconds": {"draft": 2E3}})",
        R"({"size": {"length": 1.000000000000000000000000000000001}})",
        nested(40),
        // Not JSON at all.
        "",
        "[1]",
        "\"text\"",
        R"({"name": "a",})",
        R"({"tags": ["a",]})",
        R"({"name" "a"})",
        R"({"name": "a"} x)",
        R"({"name": 01})",
        R"({"name": 1.})",
        R"({"name": .5})",
        R"({"a": tru})",
        R"({"name": "a)",
        R"({"name": "a\q"})",
        R"({"name": "a\u12"})",
        R"({"name": "a\u12g4"})",
        "{\"name\": \"a\x01\"}",
        "{\"name\": \"\xff\"}",
        "{\"name\": \"\xc3\"}",
        "\xef\xbb\xbf{}",
    };
    for (const QByteArray& json : rows) {
        // These marks show whether a declined text wrote anything. With a trailing comma after the
        // name, the error comes only once a good name has been read, so that name must not reach
        // the target.
        ManifestFields kept;
        kept.texts[ManifestFields::Name] = QStringLiteral("kept");
        kept.sizes[ManifestFields::Length] = 3;
        EXPECT_FALSE(ManifestFields::readPlain(json, kept)) << json.constData();
        EXPECT_EQ(kept.texts[ManifestFields::Name], QStringLiteral("kept")) << json.constData();
        EXPECT_EQ(kept.sizes[ManifestFields::Length], 3) << json.constData();
    }
}

TEST(ManifestFields, DeclinedTextsStillApplyByTheDocument)
{
    TemplateInfo t;
    // The plain reader declines escaped surrogate pairs and exponents, so these values have to
    // come from the document: the pair becomes one character, 1.5e1 becomes 15, and -0 compares
    // equal to 0.
    TemplateCatalog::applyManifestJson(R"({"name": "\ud834\udd1e", "size": {"length": 1.5e1, "width": -0}})", t);
    EXPECT_EQ(t.name, QString::fromUtf8("\xf0\x9d\x84\x9e"));
    EXPECT_EQ(t.length, 15);
    EXPECT_EQ(t.width, 0);
}

} // namespace
