/*
 * Checks spelling verdicts, the personal word list and the copying of dictionary files. One test
 * uses the shared SpellChecker::instance(), and the others that need a checker call load() with a
 * fixture folder, a working folder and a personal list inside a temporary directory. Persistence
 * is proved by loading a second checker from the same paths after the first has added words. The
 * bytes on disk are compared as well, because a list may come in several encodings and must keep
 * its own.
 */
#include "widgets/spelling/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace spellcheckertest {

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that can't be opened and an empty file both give an empty array, so callers that need
    // content must check for it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

const QString kFixture = QStringLiteral(HB_TEST_DATA "/spell");

} // namespace

TEST(SpellChecker, ShippedDictionaryAcceptsHouseAndFlagsMisspelling)
{
    SpellChecker* checker = SpellChecker::instance();
    ASSERT_NE(checker, nullptr);
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("house")));
    EXPECT_FALSE(checker->isCorrect(QStringLiteral("hosue")));
    EXPECT_TRUE(checker->suggestions(QStringLiteral("hosue"), 8).contains(QStringLiteral("house")));
    // The second argument is an upper limit on the number of suggestions, not a count that is
    // promised.
    EXPECT_LE(checker->suggestions(QStringLiteral("hosue"), 2).size(), 2);
    // Trade words hold even though the US-English list lacks them.
    for (const QString& word : SpellChecker::builtInWords())
        EXPECT_TRUE(checker->isCorrect(word)) << word.toStdString();
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("don't")));
}

TEST(SpellChecker, PersonalDictionaryPersistsAcrossLoads)
{
    QTemporaryDir dir;
    // The lib folder doesn't exist yet, so it has to be created before the first word can be
    // written.
    const QString personal = dir.filePath(QStringLiteral("lib/personal.dic"));
    auto first = SpellChecker::load(kFixture, dir.filePath(QStringLiteral("spell")), personal);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isCorrect(QStringLiteral("Zorblax")));
    first->addWord(QStringLiteral("Zorblax"));
    // An empty word must add nothing. The byte comparison below would show a stray blank line.
    first->addWord(QString());
    first->addWord(QStringLiteral("café"));
    EXPECT_TRUE(first->isCorrect(QStringLiteral("Zorblax")));
    // A new list is UTF-8 without a mark, one word to a line in the order added; é takes the two
    // bytes c3 a9.
    EXPECT_EQ(readAll(personal), QByteArray("Zorblax\ncaf\xc3\xa9\n"));

    // Padding and blank lines in a hand-edited list are passed over.
    QFile f(personal);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The list already ends in a line end, so the leading one here makes a blank line, and Quillon
    // must be found without its padding.
    f.write("\n   Quillon  \n");
    f.close();
    auto second = SpellChecker::load(kFixture, dir.filePath(QStringLiteral("spell")), personal);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isCorrect(QStringLiteral("Zorblax")));
    EXPECT_TRUE(second->isCorrect(QStringLiteral("café")));
    EXPECT_TRUE(second->isCorrect(QStringLiteral("Quillon")));
    // One letter away from a personal word is still wrong, so the list is matched exactly.
    EXPECT_FALSE(second->isCorrect(QStringLiteral("Zorblux")));
}

// Lists written elsewhere in UTF-16 or UTF-32 (iconv's, see lists-facts.txt)
// and one of ours whose last line lost its end: read, a word added, read
// again, nothing of the list lost.
TEST(SpellChecker, AddedWordIsReadBackFromListsOfEveryEncoding)
{
    const struct {
        const char* name;
        QByteArray list;
    } cases[] = {
        {"utf16le-crlf", readAll(kFixture + QStringLiteral("/list-utf16le-crlf.dic"))},
        {"utf16be", readAll(kFixture + QStringLiteral("/list-utf16be.dic"))},
        {"utf32le-open-end", readAll(kFixture + QStringLiteral("/list-utf32le-open-end.dic"))},
        {"utf8-open-end", QByteArray("Zorblax\ncaf\xc3\xa9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops with a clear failure if a fixture list is missing, instead of testing an empty
        // list.
        ASSERT_FALSE(c.list.isEmpty());
        QTemporaryDir dir;
        const QString personal = dir.filePath(QStringLiteral("personal.dic"));
        writeFile(personal, c.list);
        auto first = SpellChecker::load(kFixture, dir.filePath(QStringLiteral("spell")), personal);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isCorrect(QStringLiteral("Zorblax")));
        EXPECT_TRUE(first->isCorrect(QStringLiteral("café")));
        first->addWord(QStringLiteral("Quillon"));
        // The old bytes must remain an exact prefix: adding a word appends and never rewrites or
        // converts the list.
        EXPECT_TRUE(readAll(personal).startsWith(c.list));
        auto second = SpellChecker::load(kFixture, dir.filePath(QStringLiteral("spell")), personal);
        ASSERT_TRUE(second);
        for (const char* word : {"Zorblax", "café", "Quillon"})
            EXPECT_TRUE(second->isCorrect(QString::fromUtf8(word))) << word;
    }
}

TEST(SpellChecker, AppendedLineBytes)
{
    // Puts a zero after each byte, which is UTF-16LE for ASCII text alone: "Ab" becomes 41 00 62
    // 00.
    const auto utf16le = [](const char* text) {
        QByteArray out;
        for (const char* p = text; *p; ++p)
            out += QByteArray(1, *p) + '\0';
        return out;
    };
    // The list's leading mark decides the encoding of the appended line, and a missing final line
    // end is supplied first: "x" gets "\nAb\n" but "x\n" gets "Ab\n". Lists with zero bytes need
    // an explicit length, since QByteArray would otherwise stop at the first zero. In the "cut
    // short" row 5 bytes are padded to 6, then four two-byte characters follow, 9 bytes in all.
    const struct {
        const char* name;
        QByteArray list;
        QByteArray appended;
    } cases[] = {
        {"empty", {}, "Ab\n"},
        {"utf8", "x\n", "Ab\n"},
        {"utf8 open end", "x", "\nAb\n"},
        {"utf8 with its mark", "\xef\xbb\xbfx\n", "Ab\n"},
        {"utf16le", QByteArray("\xff\xfex\0\n\0", 6), utf16le("Ab\n")},
        {"utf16le open end", QByteArray("\xff\xfex\0", 4), utf16le("\nAb\n")},
        // One byte short of a character: made up with a zero, then a line end.
        {"utf16be cut short", QByteArray("\xfe\xff\0\n\0", 5), QByteArray("\0\0\n\0A\0b\0\n", 9)},
        // A line end on the wrong byte is no line end.
        {"utf16le cut after a line end", QByteArray("\xff\xfex\n\0", 5), QByteArray("\0\n\0", 3) + utf16le("Ab\n")},
        {"utf32be", QByteArray("\0\0\xfe\xff\0\0\0x", 8), QByteArray("\0\0\0\n\0\0\0A\0\0\0b\0\0\0\n", 16)},
    };
    // Hex keeps zero bytes and marks readable when a comparison fails.
    for (const auto& c : cases)
        EXPECT_EQ(SpellChecker::appendedLine(c.list, QStringLiteral("Ab")).toHex(), c.appended.toHex()) << c.name;
}

TEST(SpellChecker, CopiesDictionaryOnlyWhenSizeDiffers)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("spell"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dic = folder + QStringLiteral("/en_US.dic");

    // Same size, other content: left alone, and it rejects "house".
    writeFile(dic, QByteArray("2\nmouse\nwood\n"));
    // A dictionary that rejects "house" makes load() return null, so a bad copy of the right size
    // is reported but not repaired.
    EXPECT_FALSE(SpellChecker::load(kFixture, folder, dir.filePath(QStringLiteral("p.dic"))));
    EXPECT_EQ(readAll(dic), QByteArray("2\nmouse\nwood\n"));

    // Other size: replaced, owner read and write only.
    writeFile(dic, QByteArray("1\nmouse\n"));
    // The 8-byte file differs in size from the 13 bytes above, which is what triggers the copy.
    EXPECT_TRUE(SpellChecker::load(kFixture, folder, dir.filePath(QStringLiteral("p.dic"))));
    EXPECT_EQ(readAll(dic), readAll(kFixture + QStringLiteral("/en_US.dic")));
    EXPECT_EQ(QFile::permissions(dic) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(SpellChecker, MissingResourcesFailTheLoad)
{
    QTemporaryDir dir;
    // With no source folder there is nothing to copy, and the failure comes back as a null result.
    EXPECT_FALSE(SpellChecker::load(dir.filePath(QStringLiteral("none")),
                                    dir.filePath(QStringLiteral("spell")),
                                    dir.filePath(QStringLiteral("p.dic"))));
}

} // namespace spellcheckertest
