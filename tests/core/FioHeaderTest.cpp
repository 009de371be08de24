/*
 * Pins down the header's bytes and the rules for its properties. The stored form is three fixed
 * bytes, a letter for the kind, a 16-bit version, and then properties, each a number byte with a
 * counted string, until a zero byte ends the list. The helper saved() turns a header into bytes,
 * which the tests compare with hand-written hex or load into another header.
 */
#include "core/FioHeader.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace fioheadertest {

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Without `error` a failed save fails the test here; with it the caller judges the text, so
// failures can be tested as well.
QByteArray saved(const Fio::Header& header, QString* error = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    const bool ok = header.save(&fio);
    if (error)
        *error = fio.errorText;
    else
        EXPECT_TRUE(ok);
    fio.close();
    return bytes;
}

} // namespace

TEST(FioHeader, ProjectHeaderByHand)
{
    EXPECT_EQ(saved(Fio::Header(Fio::FileTypeProject, 1)), hex("54594b42"
                                                               "0001"
                                                               "00"));
    EXPECT_EQ(saved(Fio::Header(Fio::FileTypeTemplate, 0)), hex("54594b54"
                                                                "0000"
                                                                "00"));
    // Only the low 16 bits of the version are stored.
    EXPECT_EQ(saved(Fio::Header(Fio::FileTypeSurface, 0x12345)), hex("54594b53"
                                                                     "2345"
                                                                     "00"));
}

TEST(FioHeader, PropertiesKeepTheirOrderOfFirstSetting)
{
    Fio::Header header(Fio::FileTypeProject, 1);
    header.setProperty(7, QStringLiteral("ab"));
    header.setProperty(3, QStringLiteral("c"));
    header.setProperty(7, QStringLiteral("x"));
    // Property 7 was set last but keeps its first place, with the new text: number 07, count 0001,
    // then 78 for "x".
    EXPECT_EQ(saved(header), hex("54594b42"
                                 "0001"
                                 "07"
                                 "000178"
                                 "03"
                                 "000163"
                                 "00"));
}

TEST(FioHeader, EveryKindRoundTrips)
{
    // Indexed by type - 1, so type 1 must store B and type 6 must store T as the fourth byte.
    const char letters[] = "BJPSWT";
    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        Fio::Header header(static_cast<Fio::FileType>(type), 1);
        header.setProperty(9, QStringLiteral("pine"));
        QByteArray bytes = saved(header);
        EXPECT_EQ(bytes.at(3), letters[type - 1]);
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        Fio::Header back;
        // Loading has to drop what the header held before; if it merged instead, the size below
        // would be 2.
        back.setProperty(4, QStringLiteral("stale"));
        EXPECT_TRUE(back.load(&fio));
        EXPECT_TRUE(fio.assertEOF());
        EXPECT_EQ(back.type, type);
        EXPECT_EQ(back.version, 1);
        EXPECT_EQ(back.getProperty(9), QStringLiteral("pine"));
        EXPECT_EQ(back.getProperty(4), QString());
        EXPECT_EQ(back.properties.size(), 1);
    }
}

TEST(FioHeader, UnknownTypeWritesNothing)
{
    QString error;
    // 7 and 0 lie just outside the valid kinds 1 to 6. The result is empty, so the type is checked
    // before the fixed bytes go out.
    EXPECT_TRUE(saved(Fio::Header(static_cast<Fio::FileType>(7), 1), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("internal error: unknown FioHeader type"));
    EXPECT_TRUE(saved(Fio::Header(static_cast<Fio::FileType>(0), 1), &error).isEmpty());
}

TEST(FioHeader, Loads)
{
    // The version is stored before the kind is judged, so the first two cases fail with 3 and 1
    // already set. The last case ends inside the first four bytes and leaves the -9. A version of
    // ffff loads as -1 because the field is signed.
    struct Case {
        const char* bytes;
        bool ok;
        int version;
        QString error;
    } cases[] = {
        {"54594b51"
         "0003"
         "00",
         false, 3, QStringLiteral("Corrupted or not a recognized format.")},
        {"58594b42"
         "0001"
         "00",
         false, 1, QStringLiteral("Corrupted or not a recognized format.")},
        {"54594b42"
         "ffff"
         "00",
         true, -1, QString()},
        {"54594b42"
         "0001",
         false, 1, QStringLiteral("Premature end-of-file")},
        {"54594b42"
         "0001"
         "05"
         "0003616263",
         false, 1, QStringLiteral("Premature end-of-file")},
        {"54594b", false, -9, QStringLiteral("I/O Error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        QByteArray bytes = hex(c.bytes);
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        Fio::Header header(Fio::FileTypeSurface, -9);
        EXPECT_EQ(header.load(&fio), c.ok);
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(fio.errorText, c.error);
    }
}

TEST(FioHeader, PropertyEditing)
{
    Fio::Header header;
    // Empty text means no property, so nothing is added here, and the same call further down
    // removes an existing one.
    header.setProperty(5, QString());
    EXPECT_TRUE(header.properties.isEmpty());
    header.setProperty(5, QStringLiteral("a"));
    header.setProperty(6, QStringLiteral("b"));
    ASSERT_NE(header.findProperty(6), nullptr);
    EXPECT_EQ(header.findProperty(6)->text, QStringLiteral("b"));
    EXPECT_EQ(header.findProperty(8), nullptr);
    header.setProperty(5, QString());
    EXPECT_EQ(header.properties.size(), 1);
    // False because property 5 is already gone, removed by being set to empty text.
    EXPECT_FALSE(header.delProperty(5));
    EXPECT_TRUE(header.delProperty(6));
    // Number 0 is refused because its byte would be read as the end of the list.
    header.setProperty(0, QStringLiteral("would end the list"));
    EXPECT_TRUE(header.properties.isEmpty());
}

} // namespace fioheadertest
