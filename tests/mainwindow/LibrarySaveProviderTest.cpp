// Saving an opened pattern into the library through the save dialog, asked
// again while the user picks a new name for one in use.
#include "mainwindow/LibrarySaveProvider.h"

#include "ScriptedPrompts.h"

#include "core/TykSettings.h"
#include "library/dialogs/LibraryPrompts.h"
#include "library/dialogs/SaveItemDialog.h"
#include "patterns/Pattern.h"
#include "widgets/RecentItems.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace librarysaveprovidertest {

namespace {

// The library's own questions: every confirmation answered alike.
struct Confirmations : LibraryPrompts {
    // Handed back for each confirmation. With 3 the provider returns to the save dialog for
    // another name; with 1 it goes ahead and replaces the file.
    int answer = 3;
    int asked = 0;
    // Registers itself as the shared prompts object, and the destructor clears that again, so no
    // pointer to a finished test's member is left behind.
    Confirmations() { LibraryPrompts::setInstance(this); }
    ~Confirmations() override { LibraryPrompts::setInstance(nullptr); }
    int confirm(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        ++asked;
        return answer;
    }
};

Pattern ramp()
{
    // Row r, column c holds r + c, so the heights run from 0 to 6.
    const float heights[16] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
    return Pattern(QStringLiteral("Ramp"), 4, 4, heights, 6, 0, 0, 4, 16);
}

// The name is captured by value because the callback runs later, once the dialog is up. The cast
// is unchecked, so queue this for a SaveItemDialog and no other dialog.
auto typeName(const QString& name)
{
    return [name](QDialog* dialog) { static_cast<SaveItemDialog*>(dialog)->setName(name); };
}

class LibrarySave : public ::testing::Test {
protected:
    ScriptedPrompts prompts;
    Confirmations confirmations;
    QString my;
    void SetUp() override
    {
        // The tests check for files and for the first recent entry, so both the folder and the
        // list must start out empty.
        my = TykSettings::myPatternsDir();
        QDir(my).removeRecursively();
        RecentItems::save(QStringLiteral("patterns"), {});
    }
    void TearDown() override { QDir(my).removeRecursively(); }
};

} // namespace

TEST_F(LibrarySave, AcceptedDialogWritesThePatternAndRemembersIt)
{
    Pattern pattern = ramp();
    prompts.answer(int(QDialog::Accepted));
    EXPECT_TRUE(LibrarySaveProvider::shared()->saveToLibrary(&pattern, QStringLiteral("ramp")));
    EXPECT_TRUE(QFileInfo::exists(my + QStringLiteral("/ramp.ptn")));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("vsaveitemdialog"));
    const QList<RecentItems::Entry> recent = RecentItems::load(QStringLiteral("patterns"));
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first().id, my + QStringLiteral("/ramp.ptn"));
}

TEST_F(LibrarySave, CancelledDialogWritesNothing)
{
    Pattern pattern = ramp();
    prompts.answer(int(QDialog::Rejected));
    EXPECT_FALSE(LibrarySaveProvider::shared()->saveToLibrary(&pattern, QStringLiteral("ramp")));
    EXPECT_FALSE(QFileInfo::exists(my + QStringLiteral("/ramp.ptn")));
}

TEST_F(LibrarySave, ANameInUseAsksAgainUntilANewOneIsGiven)
{
    // SetUp removed the folder, and this save goes straight to the file without the provider, so
    // the folder has to exist first.
    QDir().mkpath(my);
    ASSERT_TRUE(ramp().save(my + QStringLiteral("/ramp.ptn")));
    Pattern pattern = ramp();
    // The first answer changes nothing, so the dialog keeps the proposed "ramp", which is taken.
    // That costs one confirmation, and the second dialog supplies the free name.
    prompts.answer(int(QDialog::Accepted));
    prompts.answer(int(QDialog::Accepted), typeName(QStringLiteral("ramp two")));
    EXPECT_TRUE(LibrarySaveProvider::shared()->saveToLibrary(&pattern, QStringLiteral("ramp")));
    EXPECT_EQ(confirmations.asked, 1);
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(my + QStringLiteral("/ramp two.ptn")));

    // Replacing ends the questions.
    confirmations.answer = 1;
    // The proposed "x" is overwritten with "ramp", which is in use. Answer 1 accepts that, so the
    // count of dialogs goes from 2 to 3 and no further.
    prompts.answer(int(QDialog::Accepted), typeName(QStringLiteral("ramp")));
    EXPECT_TRUE(LibrarySaveProvider::shared()->saveToLibrary(&pattern, QStringLiteral("x")));
    EXPECT_EQ(prompts.asked.size(), 3);
}

} // namespace librarysaveprovidertest
