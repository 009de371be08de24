// The font list: category rules and table, recent fonts, the filters and the
// sample pictures' time budget.
#include "text/FontCategories.h"
#include "core/FontInstaller.h"
#include "text/FontListItem.h"
#include "text/TextDialog.h"

#include "core/TykSettings.h"

#include <QElapsedTimer>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each row gives a family name and the number fromTable must return, with -1 meaning no match. The
// lookup ignores case and outer spaces, and when the full name has no row it drops style words
// from the end and tries again: "Times New Roman Bold Italic" loses "Italic", then "Bold", and
// then matches with 1.
TEST(FontCategories, TableRowsAndStyleWords)
{
    const struct {
        const char* family;
        int category;
    } cases[] = {
        {"ABeeZee", 0},
        {"abeezee", 0},
        {"  Times New Roman ", 1},
        {"Courier New", 5},
        {"Rockwell", 2},
        {"Comic Sans MS", 6},
        {"Zapfino", 3},
        {"Old English Text MT", 4},
        {"Papyrus", 7},
        {"Zilla Slab Highlight", 2},
        {"Roboto Condensed Bold", 0},        // stripped to "roboto condensed"
        {"Times New Roman Bold Italic", 1},  // two style words
        {"Acme Display Condensed Bold", -1}, // stops at "acme display": "display" is no style word
        {"Roboto-Bold", -1},                 // no space: looked up only as itself
        {"Bold", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontCategories::fromTable(QString::fromUtf8(c.family)), c.category) << c.family;
    // "Acme" does have a row, so the -1 for "Acme Display Condensed Bold" shows that the stripping
    // stopped early and did not cut the name down to "Acme".
    EXPECT_EQ(FontCategories::fromTable(QStringLiteral("Acme")), 0);
}

// A row is a name, a tab and a number, with spaces around both trimmed. Dropped without an error
// are the lines that start with #, the one without a name before its tab, the one without a tab
// and the one whose value is no number. Of two rows for the same name the later wins, so "alpha"
// ends as 7 and not 0.
TEST(FontCategories, TableTextFormat)
{
    const QHash<QString, int> rows =
        FontCategories::parseTable("# one\n# two\nalpha\t0\n beta \t 3 \n\tgamma\ndelta\nepsilon\tx\nalpha\t7\n");
    EXPECT_EQ(rows, (QHash<QString, int>{{"alpha", 7}, {"beta", 3}}));
}

// fromName takes all it needs as arguments, so made-up families and tables will do here. "Quux"
// holds no word the rules know, which leaves the font table's bytes to decide in those rows.
TEST(FontCategories, RulesByName)
{
    // These tables are 42 bytes long, zero except for the bytes set here, so each row that uses
    // one shows the effect of those bytes alone. One byte less, as in the "Quux Serif" row, and
    // the table is ignored in favour of the name.
    QByteArray sansOs2(42, '\0');
    sansOs2[30] = 8;
    QByteArray monoOs2(42, '\0');
    monoOs2[35] = 9;
    QByteArray latinSerif(42, '\0');
    latinSerif[32] = 2;
    latinSerif[33] = 5;
    // Several rows match two rules at once, and the expected number tells which rule has to come
    // first. Reordering the checks in fromName breaks these rows even if each rule still works by
    // itself.
    const struct {
        const char* family;
        bool fixedPitch;
        QByteArray os2;
        int category;
    } cases[] = {
        {"Zebra Casual Script", false, {}, 6}, // hand before script
        {"Zebra Script", false, {}, 3},
        {"Typewriter Mono", false, {}, 5},     // by name at the end
        {"Grim Fraktur Sans", true, {}, 4},    // blackletter before pitch
        {"Plain Sans Thing", true, {}, 5},     // pitch before "sans"
        {"Quux Slab", false, {}, 2},
        {"Quux Stencil", false, {}, 7},
        {"Quux", false, sansOs2, 0},
        {"Quux", false, monoOs2, 5},
        {"Quux", false, latinSerif, 1},
        {"Quux Serif", false, QByteArray(41, '\x09'), 1}, // table too short: by name
        {"Quux", false, {}, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontCategories::fromName(QString::fromUtf8(c.family), c.fixedPitch, c.os2), c.category)
            << c.family;
}

// Follows one installed font through both sources. The table has no row for it (-1) and fromName
// gives 5 when told of the fixed pitch. category() gets just the family name, so its 5 shows that
// it finds the pitch itself. The test needs the font to be installed, hence the ASSERT before the
// rest.
TEST(FontCategories, AFixedPitchDebianFontIsMonospaced)
{
    // Not in the table by this name; "sans" would make it 0 without the pitch.
    ASSERT_TRUE(QFontDatabase::isFixedPitch(QStringLiteral("DejaVu Sans Mono")));
    EXPECT_EQ(FontCategories::fromName(QStringLiteral("DejaVu Sans Mono"), true, {}), 5);
    EXPECT_EQ(FontCategories::fromTable(QStringLiteral("DejaVu Sans Mono")), -1);
    EXPECT_EQ(FontCategories::category(QStringLiteral("DejaVu Sans Mono")), 5);
}

class FontListTest : public ::testing::Test {
protected:
    // The recent fonts are kept in the settings, which outlive a test. Without this a family
    // recorded by one test, such as the one OK stores, would lead the list in the next and change
    // its order and its hidden rows.
    void SetUp() override { TykSettings().remove(QStringLiteral("text/recentFonts")); }

    // Gives the names in list order and includes hidden rows, since count() and item() take no
    // notice of hiding.
    static QStringList rows(const TextDialog& d)
    {
        QStringList names;
        for (int i = 0; i < d.ui.fontList->count(); ++i)
            names.append(d.ui.fontList->item(i)->text());
        return names;
    }
    // MatchFixedString compares the whole name without regard to case, so "DejaVu Sans" does not
    // find "DejaVu Sans Mono". Most callers use the result at once, so the families they name must
    // have a row.
    static QListWidgetItem* item(const TextDialog& d, const QString& family)
    {
        const QList<QListWidgetItem*> found = d.ui.fontList->findItems(family, Qt::MatchFixedString);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(FontListTest, RecentFontsLeadWithTheSeparatorUnderTheLast)
{
    // The list is stored before the dialog is built. "Gone Family" stands for a recent font that
    // has no row: it must be skipped, and the mark for the last recent row must land on DejaVu
    // Sans Mono, the last one that is really shown.
    TykSettings().setValue(QStringLiteral("text/recentFonts"),
                           QStringList{QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans Mono"),
                                       QStringLiteral("Gone Family")});
    TextDialog d;
    d._applyFontFilter();
    const QStringList names = rows(d);
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names[0], QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(names[1], QStringLiteral("DejaVu Sans Mono"));
    // Behind the two recent rows the others must follow the order of QStringList::sort(), which is
    // case sensitive by default. A recent family is moved to the top, not sorted in with the rest.
    QStringList rest = names.mid(2);
    QStringList sorted = rest;
    sorted.sort();
    EXPECT_EQ(rest, sorted);
    QListWidgetItem* last = item(d, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(last->data(FontListItem::LastRecentRole).toBool());
    EXPECT_FALSE(item(d, QStringLiteral("DejaVu Serif"))->data(FontListItem::LastRecentRole).toBool());
    EXPECT_TRUE(last->toolTip().startsWith(QStringLiteral("Recently used")));
    EXPECT_TRUE(item(d, QStringLiteral("DejaVu Serif"))->toolTip().startsWith(QStringLiteral("Recently used")));
}

TEST_F(FontListTest, RecentListKeepsTwelveWithoutDuplicates)
{
    // New names go to the front. After 13 saves the list runs from "Family 13" down to "Family 2",
    // and "Family 1" has dropped off the end.
    for (int i = 1; i <= 13; ++i)
        TextDialog::_saveRecentFont(QStringLiteral("Family %1").arg(i));
    QStringList recent = TextDialog::recentFonts();
    ASSERT_EQ(recent.size(), 12);
    EXPECT_EQ(recent.first(), QStringLiteral("Family 13"));
    EXPECT_EQ(recent.last(), QStringLiteral("Family 2"));
    // Saving a name that is already listed moves it to the front: the size stays 12 and no other
    // family is pushed out.
    TextDialog::_saveRecentFont(QStringLiteral("Family 5"));
    recent = TextDialog::recentFonts();
    EXPECT_EQ(recent.size(), 12);
    EXPECT_EQ(recent.first(), QStringLiteral("Family 5"));
    EXPECT_EQ(recent.count(QStringLiteral("Family 5")), 1);
    // An empty name is ignored, so the list stays as it was.
    TextDialog::_saveRecentFont(QString());
    EXPECT_EQ(TextDialog::recentFonts(), recent);
}

TEST_F(FontListTest, OkRecordsTheFont)
{
    TextDialog d;
    d.setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    // A new dialog still holds its placeholder and keeps OK disabled, and click() does nothing on
    // a disabled button.
    d.ui.buttonOk->setEnabled(true);
    d.ui.buttonOk->click();
    EXPECT_EQ(TextDialog::recentFonts().value(0), QStringLiteral("DejaVu Sans Mono"));
}

TEST_F(FontListTest, TextFilterHidesRecentsCategoriesAndSafetyNever)
{
    // Two families are special below: DejaVu Serif is the recent one and DejaVu Sans the chosen
    // one. DejaVu Sans Mono is neither, so it shows the plain effect of each filter.
    TykSettings().setValue(QStringLiteral("text/recentFonts"), QStringList{QStringLiteral("DejaVu Serif")});
    TextDialog d;
    d.setFont(QFont(QStringLiteral("DejaVu Sans")));
    d._promoteRecentFonts();

    // The text filter hides a recent font that does not match, while the category and commercial
    // filters further down leave it shown.
    d.ui.fontFilterLineEdit->setText(QStringLiteral("mono"));
    EXPECT_TRUE(item(d, QStringLiteral("DejaVu Serif"))->isHidden());
    EXPECT_FALSE(item(d, QStringLiteral("DejaVu Sans Mono"))->isHidden());
    // The chosen family stays shown while no other filter is on.
    EXPECT_FALSE(item(d, QStringLiteral("DejaVu Sans"))->isHidden());

    // Emptying the field brings the hint text back, selected so that the next key replaces it. The
    // hint must not work as a filter itself, which the loop over all rows checks.
    d.ui.fontFilterLineEdit->setText(QString());
    EXPECT_EQ(d.ui.fontFilterLineEdit->text(), QStringLiteral("Filter fonts..."));
    EXPECT_EQ(d.ui.fontFilterLineEdit->selectedText(), QStringLiteral("Filter fonts..."));
    for (int i = 0; i < d.ui.fontList->count(); ++i)
        EXPECT_FALSE(d.ui.fontList->item(i)->isHidden()) << d.ui.fontList->item(i)->text().toStdString();

    // Choosing a category also sorts the fonts into categories: fontsClassified is set and the
    // rows carry their number in CategoryRole, here 5 for DejaVu Sans Mono.
    d._chooseCategory(FontCategories::Script);
    EXPECT_TRUE(d.fontsClassified);
    EXPECT_FALSE(item(d, QStringLiteral("DejaVu Serif"))->isHidden()); // recent
    EXPECT_TRUE(item(d, QStringLiteral("DejaVu Sans Mono"))->isHidden());
    EXPECT_EQ(item(d, QStringLiteral("DejaVu Sans Mono"))->data(FontListItem::CategoryRole).toInt(), 5);
    EXPECT_TRUE(d.categoryButtons[FontCategories::Script]->isChecked());
    // Choosing the active category again switches the filter off, which is stored as -1, and its
    // button must come up with it.
    d._chooseCategory(FontCategories::Script);
    EXPECT_EQ(d.categoryFilter, -1);
    EXPECT_FALSE(d.categoryButtons[FontCategories::Script]->isChecked());
    EXPECT_FALSE(item(d, QStringLiteral("DejaVu Sans Mono"))->isHidden());

    d._setCommercialOnly(true);
    EXPECT_TRUE(d.commercialCheck->isChecked());
    EXPECT_FALSE(item(d, QStringLiteral("DejaVu Serif"))->isHidden()); // recent
    EXPECT_TRUE(item(d, QStringLiteral("DejaVu Sans Mono"))->isHidden());
    d._setCommercialOnly(false);
    EXPECT_FALSE(item(d, QStringLiteral("DejaVu Sans Mono"))->isHidden());
}

TEST_F(FontListTest, CategoryButtonsCarryTheirIcons)
{
    TextDialog d;
    // Checked before the loop indexes the list. A button's position is also its category number
    // and its place in names(). The 8 that fromName returns when no rule fits has no button.
    ASSERT_EQ(d.categoryButtons.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(d.categoryButtons[i]->toolTip(), FontCategories::names()[i]);
        EXPECT_FALSE(d.categoryButtons[i]->icon().isNull()) << i;
        EXPECT_TRUE(d.categoryButtons[i]->text().isEmpty()) << i;
    }
}

TEST_F(FontListTest, PickingAFamilyAppliesItAndDropsBoldAndItalic)
{
    TextDialog d;
    QFont bold(QStringLiteral("DejaVu Sans"));
    // Both styles are switched on first, so the unchecked buttons at the end are the result of
    // picking the family and not the dialog's defaults.
    bold.setWeight(QFont::Bold);
    bold.setItalic(true);
    d.setFont(bold);
    EXPECT_TRUE(d.ui.boldStyleButton->isChecked());
    EXPECT_TRUE(d.ui.italicStyleButton->isChecked());
    d.ui.fontList->setCurrentItem(item(d, QStringLiteral("DejaVu Serif")));
    EXPECT_EQ(d.currentFont.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_FALSE(d.ui.boldStyleButton->isChecked());
    EXPECT_FALSE(d.ui.italicStyleButton->isChecked());
}

TEST_F(FontListTest, IconTicksKeepTheirBudgetVisibleRowsFirst)
{
    TextDialog d;
    d.show();
    // The list of waiting items is static and so shared by all dialogs, not a member of this one.
    for (FontListItem* waiting : FontListItem::_toDoList)
        waiting->queueIcon();
    // The first row in sight: the list may have scrolled to the dialog's
    // font (one that earlier tests installed can sort anywhere).
    QListWidgetItem* first = d.ui.fontList->itemAt(1, 1);
    // itemAt() returns null when no row lies at that point. The first row that is not hidden then
    // takes its place.
    for (int i = 0; i < d.ui.fontList->count() && !first; ++i)
        if (!d.ui.fontList->item(i)->isHidden())
            first = d.ui.fontList->item(i);
    ASSERT_NE(first, nullptr);
    auto* firstItem = static_cast<FontListItem*>(first);
    // Queued after all the waiting rows, yet it must have its own picture after a single tick,
    // because visible rows are served first.
    firstItem->queueIcon();
    QElapsedTimer clock;
    clock.start();
    d._iconTick(19);
    // One picture may finish after the budget ran out.
    EXPECT_LT(clock.elapsed(), 200);
    EXPECT_FALSE(firstItem->showsDefaultIcon());
    int ticks = 0;
    // _iconTick returns true while pictures are still waiting. The limit of 10000 ends the loop if
    // the queue never drains, and the check below then reports it.
    while (d._iconTick(19) && ++ticks < 10000) {
    }
    EXPECT_TRUE(FontListItem::_toDoList.isEmpty());
}

} // namespace
