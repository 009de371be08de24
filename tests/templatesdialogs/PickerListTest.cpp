// The picker's lists, chips and size fields: what is shown for a search or a
// category, the store tile's texts, and the size the picker asks for.
#include "PickerFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace PickerFixture;

namespace {


// Drives the template picker through its widgets and compares the tiles shown, the count text, the
// chosen template and the size asked for. Each test builds a dialog from descriptions in memory,
// takes its widgets through the fixture, then types, clicks or emits a list signal and reads the
// result. The store tile counts as a list item but not as a template, so an empty picker still has
// one item. A requested size of 0 x 0 means that no other size than the designed one is asked for.
TEST(PickerList, NoTemplatesLeavesTheStoreTileOnly)
{
    TemplatePickerDialog d(nullptr, QString(), {}, Draft);
    Parts p = parts(d);
    ASSERT_EQ(p.list->count(), 1);
    EXPECT_EQ(storeTile(p.list)->text(), "Find More on Mallowyard");
    EXPECT_FALSE(storeTile(p.list)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(p.count->text(), "0 templates");
    EXPECT_FALSE(p.create->isEnabled());
    EXPECT_TRUE(d.chosen().name.isEmpty());
    // With no template current, chosen() gives a blank description whose carve time is -1, not 0.
    EXPECT_EQ(d.chosen().carveSeconds[0], -1);
    EXPECT_EQ(p.tabs->tabText(0), "Templates");
}

TEST(PickerList, SearchMatchesNameOrCategoryInAnyCase)
{
    // Four named templates and eight plain ones make the 12 of the count. Fern matches by its
    // category alone, and Woak by the middle of its name.
    QList<TemplateInfo> list{info("Oak Leaf", "Nature"), info("Fern", "OAK trees"), info("Anchor", "Sea"),
                             info("Woak", "Sign")};
    for (int i = 0; i < 8; ++i)
        list << info(QStringLiteral("Plain %1").arg(i), "Sign");
    TemplatePickerDialog d(nullptr, QString(), list, Draft);
    Parts p = parts(d);
    auto* search = d.findChild<QLineEdit*>(QStringLiteral("TemplateSearch"));
    // The spaces around the text have to be ignored: kept, they would match none of these names or
    // categories.
    search->setText(QStringLiteral("  oak "));
    EXPECT_EQ(visibleNames(p.list), QStringList({"Oak Leaf", "Fern", "Woak"}));
    EXPECT_EQ(p.count->text(), "3 of 12 templates");
    EXPECT_EQ(storeTile(p.list)->text(), "Find More on Mallowyard");
    // The current tile was hidden? The first shown one takes over.
    EXPECT_EQ(d.chosen().name, "Oak Leaf");

    // With no match the store tile stays and carries the message, its second line held in the role
    // after the tile's number.
    search->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(visibleNames(p.list).isEmpty());
    EXPECT_FALSE(storeTile(p.list)->isHidden());
    EXPECT_EQ(storeTile(p.list)->text(), "No templates match “zzz”");
    EXPECT_EQ(storeTile(p.list)->data(Qt::UserRole + 1).toString(),
              "Try another search, or look for it on Mallowyard.");
    EXPECT_EQ(p.count->text(), "0 of 12 templates");
    EXPECT_TRUE(d.chosen().name.isEmpty());
    EXPECT_FALSE(p.create->isEnabled());

    search->clear();
    EXPECT_EQ(p.count->text(), "12 templates");
}

TEST(PickerList, ChipsFollowTheCategoriesAsFirstSpelled)
{
    // "signs" joins the chip of "Signs", which came first, and the empty category of D gets no
    // chip.
    TemplatePickerDialog d(nullptr, QString(),
                           {info("A", "Signs"), info("B", "plaques"), info("C", "signs"), info("D", "")}, Draft);
    Parts p = parts(d);
    QStringList texts;
    for (QAbstractButton* c : chips(d))
        texts << c->text();
    // Sorted without regard to case: by character code "Signs" would come before "plaques".
    EXPECT_EQ(texts, QStringList({"All", "plaques", "Signs"}));
    EXPECT_TRUE(chip(d, "All")->isChecked());
    EXPECT_EQ(chip(d, "Signs")->property("chipKey").toString(), "Signs");
    EXPECT_TRUE(chip(d, "Signs")->property("segment").toBool());

    chip(d, "Signs")->click();
    EXPECT_EQ(visibleNames(p.list), QStringList({"A", "C"}));
    // Nothing in the chip and no search: the store tile names the chip.
    TemplatePickerDialog one(nullptr, QString(), {info("A", "Signs"), info("B", "plaques", 0, 0, true)}, Draft);
    Parts q = parts(one);
    // This chip exists because B is marked as the user's own, and it selects by that mark rather
    // than by category. The first dialog has no such template and so no such chip.
    ASSERT_TRUE(chip(one, "My Templates"));
    chip(one, "My Templates")->click();
    EXPECT_EQ(visibleNames(q.list), QStringList({"B"}));
    chip(one, "Signs")->click();
    EXPECT_EQ(visibleNames(q.list), QStringList({"A"}));
    EXPECT_EQ(chip(d, "My Templates"), nullptr);
}

TEST(PickerList, TheStoreTileOpensTheStorePageAndAChipComesBack)
{
    TemplatePickerDialog d(nullptr, QString(), {info("A", "Signs", 12, 8), info("B", "Plaques")}, Draft);
    Parts p = parts(d);
    chip(d, "Signs")->click();
    QSignalSpy accepted(&d, &QDialog::accepted);
    // A double-click on the store tile accepts nothing.
    emit p.list->itemDoubleClicked(storeTile(p.list));
    EXPECT_EQ(accepted.count(), 0);
    // Emitted by hand, so the test needs neither a shown window nor a mouse position.
    emit p.list->itemClicked(storeTile(p.list));
    EXPECT_EQ(p.tabs->currentWidget(), d.storePage());
    // The store page belongs to no category, so even the chip clicked before must be unchecked.
    for (QAbstractButton* c : chips(d))
        EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
    EXPECT_TRUE(d.chosen().name.isEmpty());
    EXPECT_FALSE(p.create->isEnabled());
    EXPECT_FALSE(p.width->isEnabled() && d.requestedWidthIn() > 0);
    auto* status = d.storePage()->findChild<QLabel*>(QStringLiteral("StoreStatus"));
    ASSERT_TRUE(status);

    // Coming back by All also drops the Signs filter: B shows again and A is current.
    chip(d, "All")->click();
    EXPECT_EQ(p.tabs->currentIndex(), 0);
    EXPECT_EQ(visibleNames(p.list), QStringList({"A", "B"}));
    EXPECT_EQ(d.chosen().name, "A");
    EXPECT_TRUE(p.create->isEnabled());
    // A double-click on a template tile accepts.
    emit p.list->itemDoubleClicked(p.list->item(0));
    EXPECT_EQ(accepted.count(), 1);
}

// Typing into a field: the other follows the template's proportions.
void typeInto(QDoubleSpinBox* field, const QString& text)
{
    field->setFocus();
    // Selected first, so that the keys replace the old number instead of being added to it; Enter
    // then ends the edit.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Enter);
}

TEST(PickerList, SizeFieldsKeepProportionsAndAskOnlyForWhatWasTyped)
{
    struct Case {
        const char* label;
        double length, width;
        const char* typed; // into the width field; empty: nothing typed
        double shownW, shownH, askedW, askedH;
    };
    // At 12 x 8 a width of 24 gives 24 * 8 / 12 = 16, and 12.01 gives 8.0067, shown and asked for
    // as 8.01. Typing the designed 12 counts as no request. In the last case 200 is cut to 144
    // while 100 stays, so an untouched pair need not keep the proportions.
    const Case cases[] = {
        {"designed", 12, 8, "", 12, 8, 0, 0},
        {"twice", 12, 8, "24", 24, 16, 24, 16},
        {"back to designed", 12, 8, "12", 12, 8, 0, 0},
        {"just over", 12, 8, "12.01", 12.01, 8.01, 12.01, 8.01},
        // Clamped by the fields, yet nothing typed: made as designed.
        {"too large untouched", 200, 100, "", 144, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new dialog for each case, since a typed width carries over from one template to the
        // next.
        TemplatePickerDialog d(nullptr, QString(), {info("T", "Sign", c.length, c.width)}, Draft);
        Parts p = parts(d);
        if (*c.typed)
            typeInto(p.width, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(p.width->value(), c.shownW);
        EXPECT_DOUBLE_EQ(p.height->value(), c.shownH);
        EXPECT_NEAR(d.requestedWidthIn(), c.askedW, 1e-9);
        EXPECT_NEAR(d.requestedHeightIn(), c.askedH, 1e-9);
    }
}

TEST(PickerList, TheTypedWidthCarriesOverAndTheHeightWorksBack)
{
    TemplatePickerDialog d(nullptr, QString(),
                           {info("A", "Sign", 12, 8), info("B", "Sign", 10, 5), info("C", "Sign")}, Draft);
    Parts p = parts(d);
    typeInto(p.width, "24");
    // The 24 typed for A stays, and B's 10 x 5 turns it into a height of 24 * 5 / 10 = 12.
    p.list->setCurrentRow(1);
    EXPECT_DOUBLE_EQ(p.width->value(), 24);
    EXPECT_DOUBLE_EQ(p.height->value(), 12);
    EXPECT_DOUBLE_EQ(d.requestedWidthIn(), 24);
    EXPECT_DOUBLE_EQ(d.requestedHeightIn(), 12);
    // Now the height leads: 10 * 10 / 5 gives a width of 20.
    typeInto(p.height, "10");
    EXPECT_DOUBLE_EQ(p.width->value(), 20);
    EXPECT_DOUBLE_EQ(d.requestedWidthIn(), 20);
    // No designed size: nothing to set, nothing asked.
    p.list->setCurrentRow(2);
    // C has no proportions to follow, so the fields are off and the size typed earlier isn't asked
    // for.
    EXPECT_FALSE(p.width->isEnabled());
    EXPECT_FALSE(p.height->isEnabled());
    EXPECT_EQ(d.requestedWidthIn(), 0);
    EXPECT_EQ(d.requestedHeightIn(), 0);
}

TEST(PickerList, GridColumns)
{
    struct Case {
        int width;
        bool bar;
        int tile;
    };
    // A visible bar: the width as it is; a hidden one leaves room for it.
    const Case cases[] = {{700, true, 173}, {300, true, 295}, {160, true, 155},
                          {100, true, 150}, {854, true, 211}, {854, false, 207},
                          {716, false, 173}, {2000, true, 498}};
    for (const Case& c : cases) {
        // 16 is the room kept for a hidden bar, so 716 without a bar gives the same 173 as 700
        // with one. Four columns share the wide lists: even at 2000 the tile is 498, and 4 * 498 =
        // 1992. A list of 300 gets one tile of 295, as two of the least width, 150, would leave no
        // margin. A list of 100 still gets 150.
        const QSize grid = TemplatePickerDialog::gridFor(c.width, c.bar, 16);
        EXPECT_EQ(grid, QSize(c.tile, 172)) << c.width << (c.bar ? " with bar" : " without bar");
    }
}

} // namespace
