// Hostile SVG files: each is refused with the text of the rule it breaks, and
// the import leaves nothing on the board or in its history.
#include "SvgTestSupport.h"

#include "importers/SvgInputGuard.h"

namespace svgtest {

namespace {

QByteArray billionLaughs()
{
    QByteArray dtd = "<!DOCTYPE svg [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        dtd += QStringLiteral("<!ENTITY lol%1 \"&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;\">\n")
                   .arg(i)
                   .arg(i - 1)
                   .toUtf8();
    return "<?xml version=\"1.0\"?>\n" + dtd + "]>\n<svg><desc>&lol9;</desc></svg>";
}

QByteArray quadraticBlowUp()
{
    QByteArray text = "<!DOCTYPE svg [<!ENTITY big \"" + QByteArray(1024, 'x') + "\">]><svg><desc>";
    for (int i = 0; i < 20000; ++i)
        text += "&big;";
    return text + "</desc></svg>";
}

QByteArray nested(int depth)
{
    QByteArray text = "<svg>";
    for (int i = 0; i < depth; ++i)
        text += "<g>";
    text += "<circle r=\"1\"/>";
    for (int i = 0; i < depth; ++i)
        text += "</g>";
    return text + "</svg>";
}

QByteArray longPath()
{
    // 50 MiB of line commands in one path: over the limit of numbers.
    QByteArray d;
    d.reserve(50 * 1024 * 1024 + 64);
    d += "M0 0";
    while (d.size() < 50 * 1024 * 1024)
        d += " L1 2";
    return "<svg><path d=\"" + d + "\"/></svg>";
}

} // namespace

struct Hostile {
    const char* label;
    std::function<QByteArray()> text;
    const char* error;
};

class HostileFiles : public SvgBoard, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileFiles, AreRefusedAndLeaveNothing)
{
    const Hostile& h = GetParam();
    history.checkPoint(QStringLiteral("Before"));
    const int events = int(history.events.size());
    QString error;
    EXPECT_FALSE(importText(h.text(), &error));
    EXPECT_EQ(error, QString::fromUtf8(h.error));
    EXPECT_EQ(faceNodes(), 0);
    EXPECT_EQ(int(history.events.size()), events);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFiles,
    ::testing::Values(
        Hostile{"billionLaughs", billionLaughs, "SVG file refused: an entity refers to another entity"},
        Hostile{"bigEntityUsedOften", quadraticBlowUp, "SVG file refused: more than 10,000 entity references"},
        Hostile{"bigEntity",
                [] { return "<!DOCTYPE svg [<!ENTITY big \"" + QByteArray(1025, 'x') + "\">]><svg/>"; },
                "SVG file refused: an entity is larger than 1 KiB"},
        Hostile{"externalEntity",
                [] { return QByteArray("<!DOCTYPE svg [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><svg><desc>&ext;</desc></svg>"); },
                "SVG file refused: it declares an external entity"},
        Hostile{"parameterEntity",
                [] { return QByteArray("<!DOCTYPE svg [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><svg/>"); },
                "SVG file refused: it declares a parameter entity"},
        Hostile{"parameterEntityInUtf16",
                [] {
                    const QString text = QStringLiteral("<!DOCTYPE svg [<!ENTITY  %  p \"x\">]><svg/>");
                    QByteArray bytes("\xff\xfe", 2);
                    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
                    return bytes;
                },
                "SVG file refused: it declares a parameter entity"},
        Hostile{"deepNesting", [] { return nested(10000); }, "SVG file refused: elements nested deeper than 256"},
        Hostile{"selfUsingDefinition",
                [] { return svg("<defs><g id=\"a\"><circle r=\"3\"/><use href=\"#a\"/></g></defs><use href=\"#a\"/>"); },
                "SVG definitions repeat too often."},
        Hostile{"overflowInPathData", [] { return svg("<path d=\"M0 0 L 1e999 5\"/><circle r=\"4\"/>"); },
                "processing error for element: path (subCommand: L)"},
        Hostile{"fiftyMebibytesInOnePath", longPath,
                "SVG file refused: more than 4,000,000 numbers in path data and point lists"},
        Hostile{"useBeforeBrokenDefinition",
                [] {
                    return svg("<circle cx=\"5\" cy=\"5\" r=\"5\"/><use href=\"#d\"/>"
                               "<defs><g id=\"d\"><path d=\"M 0 0 C 1 2\"/></g></defs>");
                },
                "processing error for element: use"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SvgBoard, EntitiesWithinTheLimitsAreRead)
{
    const QByteArray text = "<!DOCTYPE svg [<!ENTITY r \"20\">]><svg><circle cx=\"40\" cy=\"40\" r=\"&r;\"/>"
                            "<circle cx=\"&#49;0\" cy=\"10\" r=\"3\"/></svg>";
    QString error;
    ASSERT_TRUE(importText(text, &error)) << qPrintable(error);
    EXPECT_DOUBLE_EQ(importer->bounds.x2, 60);
    EXPECT_DOUBLE_EQ(importer->bounds.x1, 7);
}

TEST(SvgInputGuard, FileLargerThanTheLimitIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.svg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(SvgInputGuard::MaxFileBytes + 1));
    f.close();
    QByteArray bytes;
    QString error;
    EXPECT_EQ(SvgInputGuard::read(path, &bytes, &error), SvgInputGuard::Refused);
    EXPECT_EQ(error, QStringLiteral("SVG file refused: larger than 64 MiB"));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(SvgInputGuard, TooManyElementsAreRefused)
{
    QByteArray text = "<svg>";
    text.reserve(9 * 1000 * 1000);
    for (qint64 i = 0; i <= SvgInputGuard::MaxElements; ++i)
        text += "<g/>";
    text += "</svg>";
    QString error;
    EXPECT_EQ(SvgInputGuard::check(text, &error), SvgInputGuard::Refused);
    EXPECT_EQ(error, QStringLiteral("SVG file refused: more than 2,000,000 elements"));
}

TEST(SvgInputGuard, LimitsThemselvesAreAccepted)
{
    QString error;
    // The root, 254 groups and the circle: 256 deep.
    EXPECT_EQ(SvgInputGuard::check(nested(254), &error), SvgInputGuard::Accepted);
    EXPECT_EQ(SvgInputGuard::check(nested(255), &error), SvgInputGuard::Refused);
    QByteArray refs = "<!DOCTYPE svg [<!ENTITY e \"1\">]><svg><desc>";
    for (int i = 0; i < SvgInputGuard::MaxEntityReferences; ++i)
        refs += "&e;";
    EXPECT_EQ(SvgInputGuard::check(refs + "</desc></svg>", &error), SvgInputGuard::Accepted) << qPrintable(error);
    // Malformed XML is left to the reader, which names the fault itself.
    EXPECT_EQ(SvgInputGuard::check("<svg><g></svg>", &error), SvgInputGuard::Accepted);
}

} // namespace svgtest
