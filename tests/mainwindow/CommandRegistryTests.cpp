// The command registry: every catalogue row with one owner, at most one
// state rule and a handler, the tables naming only keys the catalogue holds,
// and rules evaluated only on their occasions.
#include "MainFormFixture.h"

#include "mainwindow/CommandRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QSet>

namespace commandregistrytests {

using Registry = CommandRegistry;

TEST_F(MainFormTest, EveryCatalogueRowHasOneOwnerAndAtMostOneRule)
{
    MainForm& form = build();
    const QList<Registry::Facts> facts = form.commands().facts();
    ASSERT_EQ(facts.size(), qsizetype(Registry::rows().size()));
    ASSERT_EQ(facts.size(), form.commands().catalogue().size());

    QSet<QString> keys;
    QStringList twice, ruledTwice;
    for (const Registry::Facts& row : facts) {
        // A key on two rows would be two commands with one name, each
        // owned by its own part.
        if (keys.contains(row.key))
            twice.append(row.key);
        keys.insert(row.key);
        if (row.rules > 1)
            ruledTwice.append(row.key);
    }
    EXPECT_EQ(twice, QStringList());
    EXPECT_EQ(ruledTwice, QStringList());
}

TEST_F(MainFormTest, EveryCatalogueRowHasAHandlerUnlessAToolAGroupOrARoleServesIt)
{
    MainForm& form = build();
    QStringList unhandled;
    for (const Registry::Facts& row : form.commands().facts()) {
        // A tool is served by the tool group, a group member by its group's
        // handler, a role by the widget that carries it; everything else
        // needs its own.
        if (!row.handled && !row.tool && !row.grouped && !row.role)
            unhandled.append(row.key);
    }
    // Two rows the window makes but neither places nor connects: Generate
    // Pattern (the credit bar has a button of its own) and Edit Cut Path.
    EXPECT_EQ(unhandled, QStringList({QStringLiteral("Generate Pattern"), QStringLiteral("Edit Cut Path")}));
}

TEST_F(MainFormTest, TheTablesNameOnlyKeysOfTheCatalogue)
{
    MainForm& form = build();
    // A key misspelt in a table would leave its shortcut, menu entry, tool
    // or rule without an action and nobody told.
    EXPECT_EQ(form.commands().unknownKeys(), QStringList());
    for (const Registry::Row& row : Registry::rows()) {
        QAction* made = form.commands().action(QString::fromUtf8(row.key));
        ASSERT_NE(made, nullptr) << row.key;
        EXPECT_EQ(form.commands().keyOf(made), QString::fromUtf8(row.key));
    }
}

TEST_F(MainFormTest, AKeyOutlivesTheTextItWasMadeWith)
{
    MainForm& form = build();
    QAction* custom = form.commands().action(QStringLiteral("Draft Custom"));
    ASSERT_NE(custom, nullptr);
    custom->setText(QStringLiteral("Draft: 7"));
    EXPECT_EQ(form.commands().action(QStringLiteral("Draft Custom")), custom);
    EXPECT_EQ(form.commands().keyOf(custom), QStringLiteral("Draft Custom"));
    EXPECT_EQ(form.commands().action(QStringLiteral("Draft: 7")), nullptr);
}

TEST(CommandRegistryRules, ARuleActsOnlyOnItsOccasionsAndOnlyOnWhatItDecides)
{
    QObject window;
    Registry registry(&window);
    registry.build();
    QAction* conform = registry.action(QStringLiteral("Conform"));
    QAction* hide = registry.action(QStringLiteral("Hide Carving"));
    ASSERT_NE(conform, nullptr);
    ASSERT_NE(hide, nullptr);
    int evaluated = 0;
    registry.addRule({"Conform", "Hide Carving"}, Registry::Record | Registry::History,
                     [&evaluated](const Registry::Context& c) {
                         ++evaluated;
                         return Registry::State{c.start, std::nullopt, std::nullopt};
                     });
    conform->setEnabled(true);
    hide->setChecked(true);

    Registry::Context start;
    start.start = true;
    registry.refresh(Registry::Kinds | Registry::Activated, start);
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(conform->isEnabled());

    registry.refresh(Registry::History, Registry::Context{});
    EXPECT_EQ(evaluated, 1);
    for (QAction* each : {conform, hide})
        EXPECT_FALSE(each->isEnabled());
    // The check mark and the visibility are not the rule's: they stay.
    EXPECT_TRUE(hide->isChecked());
    hide->setVisible(false);

    // One evaluation for a refresh that names two of its occasions.
    registry.refresh(Registry::Record | Registry::History, start);
    EXPECT_EQ(evaluated, 2);
    EXPECT_TRUE(conform->isEnabled());
    EXPECT_FALSE(hide->isVisible());
    EXPECT_TRUE(hide->isChecked());
}

// The start state: a command without a rule for it is withdrawn unless
// hidden, a tool without one offered even when withdrawn alone or with its
// group; a command with one takes what the rule decides.
TEST(CommandRegistryRules, TheStartStateWithdrawsTheCommandsWithoutAStartRuleAndOffersTheTools)
{
    QObject window;
    Registry registry(&window);
    registry.build();
    QAction* conform = registry.action(QStringLiteral("Conform"));
    QAction* hidden = registry.action(QStringLiteral("Ungroup"));
    QAction* exit = registry.action(QStringLiteral("Exit"));
    QAction* tool = registry.action(QStringLiteral("Oval Tool"));
    QAction* member = registry.action(QStringLiteral("Vector Group"));
    QActionGroup* tools = registry.group(Registry::Group::Tool);
    ASSERT_TRUE(conform && hidden && exit && tool && member && tools);
    ASSERT_FALSE(registry.hasRule(QStringLiteral("Conform"), Registry::Start));
    ASSERT_FALSE(registry.hasRule(QStringLiteral("Vector Group"), Registry::Start));
    for (QAction* each : {conform, hidden})
        each->setEnabled(true);
    hidden->setVisible(false);
    exit->setEnabled(false);
    member->setEnabled(false);
    tools->setEnabled(false);

    Registry::Context start;
    start.start = true;
    registry.refresh(Registry::Start, start);
    EXPECT_FALSE(conform->isEnabled());
    hidden->setVisible(true);
    EXPECT_TRUE(hidden->isEnabled()) << "a hidden command keeps its state";
    EXPECT_TRUE(exit->isEnabled()) << "by its rule";
    EXPECT_TRUE(tools->isEnabled());
    EXPECT_TRUE(member->isEnabled());
    EXPECT_TRUE(tool->isEnabled()) << "by its rule, which offers every tool at start";

    // Another occasion leaves the commands without a rule for it alone.
    conform->setEnabled(true);
    registry.refresh(Registry::Kinds, Registry::Context{});
    EXPECT_TRUE(conform->isEnabled());
}

} // namespace commandregistrytests
