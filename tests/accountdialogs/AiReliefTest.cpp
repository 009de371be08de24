// The conventions every sender to the AI relief service shares: credit
// amounts, strict base64 results, pictures read with a size limit, files
// written whole or not at all.
#include "account/dialogs/AiRelief.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The amount is rounded to one decimal first and a zero decimal is dropped after that: 7.24 gives
// 7.2, while 39.96 becomes 40.0 and so "40".
TEST(AiRelief, CreditsShowOneDecimalWithoutATrailingZero)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {{12, "12"}, {7.5, "7.5"}, {2, "2"}, {1.5, "1.5"}, {0, "0"}, {7.24, "7.2"}, {39.96, "40"}};
    for (const auto& c : cases)
        EXPECT_EQ(AiRelief::formatCredits(c.amount), QLatin1String(c.text)) << c.amount;
}

// The words "sign in" must appear together in the `error` field. "signed in" doesn't contain them,
// and the same text under another key doesn't count.
TEST(AiRelief, RefusedTokenIsASignInTextInAnyCase)
{
    EXPECT_TRUE(AiRelief::refusedToken({{QStringLiteral("error"), QStringLiteral("Please Sign In again")}}));
    EXPECT_TRUE(AiRelief::refusedToken({{QStringLiteral("error"), QStringLiteral("SIGN IN")}}));
    EXPECT_FALSE(AiRelief::refusedToken({{QStringLiteral("error"), QStringLiteral("signed in elsewhere")}}));
    EXPECT_FALSE(AiRelief::refusedToken({{QStringLiteral("code"), QStringLiteral("sign in")}}));
}

// One wrong character rejects the whole value instead of being skipped. Empty text is refused as
// well, because a result without bytes is of no use to the caller.
TEST(AiRelief, Base64ResultsAreStrict)
{
    const struct {
        QVariant value;
        QByteArray bytes;
        bool ok;
        const char* label;
    } cases[] = {
        {QStringLiteral("aGVsbG8="), "hello", true, "plain"},
        {QStringLiteral("aGVs*bG8="), {}, false, "a stray character"},
        {QStringLiteral(""), {}, false, "empty"},
        {QVariant(42), {}, false, "a number"},
        {QVariant(QVariantList{1, 2}), {}, false, "a list"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so the check fails if decodeBase64() leaves
        // the flag unset.
        bool ok = !c.ok;
        EXPECT_EQ(AiRelief::decodeBase64(c.value, &ok), c.bytes) << c.label;
        EXPECT_EQ(ok, c.ok) << c.label;
    }
}

TEST(AiRelief, PicturesThatClaimTooManyPixelsAreRefused)
{
    // Width and height differ, so a size with the two swapped would be noticed.
    QImage small(4, 3, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "PNG"));
    EXPECT_EQ(AiRelief::decodeImage(png).size(), QSize(4, 3));

    // The same header claiming 100000 x 100000 pixels: refused before any
    // memory is taken for it.
    QByteArray huge = png;
    // In a PNG the width is stored at byte 16 and the height at byte 20, both big-endian, after 8
    // bytes of signature and 8 bytes of chunk length and type.
    qToBigEndian<quint32>(100000, huge.data() + 16);
    qToBigEndian<quint32>(100000, huge.data() + 20);
    EXPECT_TRUE(AiRelief::decodeImage(huge).isNull());
    EXPECT_TRUE(AiRelief::decodeImage("not a picture").isNull());
}

TEST(AiRelief, FilesAreWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ai_pattern.stl"));
    ASSERT_TRUE(AiRelief::writeFile(path, "solid one"));
    // A folder that does not exist: nothing written, the first file intact.
    EXPECT_FALSE(AiRelief::writeFile(dir.filePath(QStringLiteral("none/ai_pattern.stl")), "solid two"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("solid one"));
    // Hidden files are listed too, so a temporary file left by either write would make the list
    // longer.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ai_pattern.stl")});
}

} // namespace
