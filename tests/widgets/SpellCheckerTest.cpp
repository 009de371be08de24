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
    EXPECT_LE(checker->suggestions(QStringLiteral("hosue"), 2).size(), 2);
    // Trade words hold even though the US-English list lacks them.
    for (const QString& word : SpellChecker::builtInWords())
        EXPECT_TRUE(checker->isCorrect(word)) << word.toStdString();
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("don't")));
}

TEST(SpellChecker, PersonalDictionaryPersistsAcrossLoads)
{
    QTemporaryDir dir;
    const QString personal = dir.filePath(QStringLiteral("lib/personal.dic"));
    auto first = SpellChecker::load(kFixture, dir.filePath(QStringLiteral("spell")), personal);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isCorrect(QStringLiteral("Zorblax")));
    first->addWord(QStringLiteral("Zorblax"));
    first->addWord(QString());
    first->addWord(QStringLiteral("café"));
    EXPECT_TRUE(first->isCorrect(QStringLiteral("Zorblax")));
    EXPECT_EQ(readAll(personal), QByteArray("Zorblax\ncaf\xc3\xa9\n"));

    // Padding and blank lines in a hand-edited list are passed over.
    QFile f(personal);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\n   Quillon  \n");
    f.close();
    auto second = SpellChecker::load(kFixture, dir.filePath(QStringLiteral("spell")), personal);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isCorrect(QStringLiteral("Zorblax")));
    EXPECT_TRUE(second->isCorrect(QStringLiteral("café")));
    EXPECT_TRUE(second->isCorrect(QStringLiteral("Quillon")));
    EXPECT_FALSE(second->isCorrect(QStringLiteral("Zorblux")));
}

TEST(SpellChecker, CopiesDictionaryOnlyWhenSizeDiffers)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("spell"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dic = folder + QStringLiteral("/en_US.dic");

    // Same size, other content: left alone, and it rejects "house".
    writeFile(dic, QByteArray("2\nmouse\nwood\n"));
    EXPECT_FALSE(SpellChecker::load(kFixture, folder, dir.filePath(QStringLiteral("p.dic"))));
    EXPECT_EQ(readAll(dic), QByteArray("2\nmouse\nwood\n"));

    // Other size: replaced, owner read and write only.
    writeFile(dic, QByteArray("1\nmouse\n"));
    EXPECT_TRUE(SpellChecker::load(kFixture, folder, dir.filePath(QStringLiteral("p.dic"))));
    EXPECT_EQ(readAll(dic), readAll(kFixture + QStringLiteral("/en_US.dic")));
    EXPECT_EQ(QFile::permissions(dic) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(SpellChecker, MissingResourcesFailTheLoad)
{
    QTemporaryDir dir;
    EXPECT_FALSE(SpellChecker::load(dir.filePath(QStringLiteral("none")),
                                    dir.filePath(QStringLiteral("spell")),
                                    dir.filePath(QStringLiteral("p.dic"))));
}

} // namespace spellcheckertest
