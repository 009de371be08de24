// The save-as-template dialog: what enables Save, the three-line
// description, where the project goes, the audit summary, and the writing
// assistant against the stand-in, a refusal and a silent service.
#include "StoreFixture.h"

#include "templates/dialogs/SaveTemplateDialog.h"

#include <QComboBox>
#include <QPlainTextEdit>

using namespace PickerFixture;

namespace {

// Drives the dialog through its real widgets and checks what it enables, where it would save and
// what it asks the writing service. SaveParts looks up the fields by object name and the two
// buttons by caption, so it is built from a dialog that already exists. The suite runs on the
// store fixture, which supplies the signed-in account, the scripted service, the recorded prompts
// and an emptied user folder. The path and category tests count on that empty folder. The
// assistant test is one long sequence: its later steps compare against the text and prompts that
// earlier steps left behind.
struct SaveParts {
    // The widgets still belong to the dialog and are deleted with it, so a SaveParts must not be
    // used after its dialog is gone. A name that is not found leaves a null pointer here.
    explicit SaveParts(SaveTemplateDialog& d)
        : name(d.findChild<QLineEdit*>(QStringLiteral("TemplateName")))
        , category(d.findChild<QComboBox*>(QStringLiteral("TemplateCategory")))
        , description(d.findChild<QPlainTextEdit*>(QStringLiteral("TemplateDescription")))
    {
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("Save Template"))
                save = b;
            // The caption changes while a request runs, so both forms are accepted and the lookup
            // works in either state.
            if (b->text() == QLatin1String("AI Assist") || b->text() == QStringLiteral("Working…"))
                assist = b;
        }
    }
    QLineEdit* name;
    QComboBox* category;
    QPlainTextEdit* description;
    // Start as null because the constructor assigns them only when a caption matches.
    QPushButton* save = nullptr;
    QPushButton* assist = nullptr;
};

// Adds nothing to the store fixture; it only gives these tests a suite name of their own.
class SaveTemplate : public StoreTest {};

TEST_F(SaveTemplate, BlanksDisableSaveAndTheDescriptionKeepsThreeLines)
{
    // Opens with a name and the default category filled in, so Save starts enabled. Each field is
    // then blanked while the other stays filled, which shows that either one alone is enough to
    // disable it.
    SaveTemplateDialog d(nullptr, QStringLiteral("My Template"), {});
    SaveParts p(d);
    EXPECT_TRUE(p.save->isEnabled());
    p.name->setText(QStringLiteral("   "));
    EXPECT_FALSE(p.save->isEnabled());
    p.name->setText(QStringLiteral("x"));
    p.category->setEditText(QStringLiteral("  "));
    EXPECT_FALSE(p.save->isEnabled());
    p.category->setEditText(QStringLiteral("y"));
    EXPECT_TRUE(p.save->isEnabled());

    p.description->setFocus();
    // Goes in at the cursor, as typing or pasting would. Five lines are cut back to the first
    // three, and the cursor must end up behind the last kept character so that typing can go on
    // there.
    p.description->insertPlainText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    EXPECT_EQ(p.description->toPlainText(), "one\ntwo\nthree");
    EXPECT_TRUE(p.description->textCursor().atEnd());
    // An empty line counts as one of the three and is kept in text the user enters, unlike in the
    // assistant's answer, where empty lines are dropped.
    p.description->setPlainText(QStringLiteral("a\n\nb"));
    EXPECT_EQ(p.description->toPlainText(), "a\n\nb");
}

TEST_F(SaveTemplate, WhereTheProjectGoes)
{
    // The file name is built from the letters that survive: the accented letter, the exclamation
    // mark and the outer blanks go, and the gap between the words becomes a single dash, giving
    // "caf-sign".
    SaveTemplateDialog d(nullptr, QStringLiteral("  Café  Sign! "), {});
    SaveParts p(d);
    p.category->setEditText(QStringLiteral("Wall  Plaques"));
    const QString folder = TemplateCatalog::userDir() + QStringLiteral("/wall-plaques");
    EXPECT_EQ(d.tvnPath(), folder + QStringLiteral("/caf-sign.tvn"));
    // Case and doubled spaces make no difference to the folder: "Wall  Plaques" and "wall plaques"
    // both end in "wall-plaques", so two spellings do not split one category.
    p.category->setEditText(QStringLiteral("wall plaques"));
    EXPECT_EQ(d.tvnPath(), folder + QStringLiteral("/caf-sign.tvn"));
    // Its own project: the window asks before replacing it.
    ASSERT_TRUE(TemplateFixtures::write(folder + QStringLiteral("/caf-sign.tvn"), "old"));
    EXPECT_EQ(d.tvnPath(), folder + QStringLiteral("/caf-sign.tvn"));
    // Another template's lone manifest of that base is left alone.
    QFile::remove(folder + QStringLiteral("/caf-sign.tvn"));
    ASSERT_TRUE(TemplateFixtures::write(folder + QStringLiteral("/caf-sign.json"), "{}"));
    // With the project removed, the .json alone occupies the base name, so the dialog moves on to
    // " (2)" instead of pairing a new project with a manifest that is not its own.
    EXPECT_EQ(d.tvnPath(), folder + QStringLiteral("/caf-sign (2).tvn"));
    // No character of this name survives, and "template" takes the place of the empty base.
    p.name->setText(QStringLiteral("!!!"));
    EXPECT_EQ(QFileInfo(d.tvnPath()).fileName(), "template.tvn");
}

TEST_F(SaveTemplate, Categories)
{
    SaveTemplateDialog empty(nullptr, QStringLiteral("x"), {});
    QStringList offered;
    // Building SaveParts anew on each pass only repeats the lookup; it changes nothing in the
    // dialog.
    for (int i = 0; i < SaveParts(empty).category->count(); ++i)
        offered << SaveParts(empty).category->itemText(i);
    EXPECT_EQ(offered, QStringList({"Sign", "Lithophane", "Box", "Other"}));
    EXPECT_EQ(SaveParts(empty).category->currentText(), "Sign");

    // Must come before the second dialog is built. Box, now in use, moves to the front and is not
    // listed again among the fixed names, so there are still four entries.
    installed("Crate", "Box");
    SaveTemplateDialog one(nullptr, QStringLiteral("x"), {});
    offered.clear();
    for (int i = 0; i < SaveParts(one).category->count(); ++i)
        offered << SaveParts(one).category->itemText(i);
    EXPECT_EQ(offered, QStringList({"Box", "Sign", "Lithophane", "Other"}));
}

TEST_F(SaveTemplate, AuditSummary)
{
    // auditSummary is static and works from the struct alone, so no dialog is needed. The same
    // audit is changed one field at a time below, so that each check differs from the last by one
    // cause.
    TemplateCatalog::Audit none;
    EXPECT_EQ(SaveTemplateDialog::auditSummary(none),
              "<b>Bits:</b> none set.<br><b>Fonts:</b> no text in this project.");
    TemplateCatalog::Audit audit;
    // The quote, angle brackets and ampersand are there because the summary is rich text:
    // unescaped, "<Ball>" would be taken for a tag and vanish from view.
    audit.bits = {QStringLiteral("1/4\" <Ball>")};
    audit.unidentifiedFonts = {QStringLiteral("Tom & Co")};
    audit.fonts = {QStringLiteral("Serif"), QStringLiteral("Script <b>")};
    audit.notClearedFonts = {QStringLiteral("Script <b>")};
    audit.fontsChecked = true;
    const QString text = SaveTemplateDialog::auditSummary(audit);
    EXPECT_TRUE(text.startsWith("<b>Bits:</b> 1/4&quot; &lt;Ball&gt;<br><span style=\"color:#c0392b\"><b>Lettering "
                                "that could not be identified: Tom &amp; Co.</b>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<b>Fonts:</b> Serif, Script &lt;b&gt;<br><span style=\"color:#c0392b\"><b>Not cleared "
                              "for commercial use: Script &lt;b&gt;.</b>"));
    // The "all cleared" wording needs both an empty list and a check that has run.
    audit.notClearedFonts.clear();
    EXPECT_TRUE(SaveTemplateDialog::auditSummary(audit).endsWith(
        "<b>Fonts:</b> Serif, Script &lt;b&gt; &mdash; all cleared for commercial use."));
    // The list is still empty, but without a check that proves nothing, so the summary has to say
    // so instead of claiming clearance.
    audit.fontsChecked = false;
    EXPECT_TRUE(SaveTemplateDialog::auditSummary(audit).endsWith(
        "<b>Fonts:</b> Serif, Script &lt;b&gt; (not checked for commercial use)"));
}

TEST_F(SaveTemplate, TheWritingAssistant)
{
    const QString path = QStringLiteral("/wp-json/hobbelstane/v1/writing-assist");
    SaveTemplateDialog d(nullptr, QStringLiteral("Welcome Sign"), {});
    SaveParts p(d);
    // The button is disabled for as long as a request runs, so its return to enabled marks the end
    // of one, whether it succeeded or not. Gives false if that takes longer than waitFor allows.
    auto waitIdle = [&] { return waitFor([&] { return p.assist->isEnabled(); }); };

    // The stand-in writes three lines.
    p.assist->click();
    // Read before any events are processed: the busy state has to be in place when click()
    // returns, or a second click could start another request.
    EXPECT_FALSE(p.assist->isEnabled());
    EXPECT_EQ(p.assist->text(), "Working…");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(p.assist->text(), "AI Assist");
    EXPECT_EQ(p.description->toPlainText().split('\n').size(), 3);
    EXPECT_TRUE(p.description->toPlainText().startsWith("Welcome Sign")) << p.description->toPlainText().toStdString();
    EXPECT_TRUE(prompts.asked.isEmpty());

    // Its answer is trimmed to three lines without empty ones.
    ASSERT_TRUE(service.script(path, {{{QStringLiteral("status"), 200},
                                       {QStringLiteral("body"),
                                        QJsonObject{{QStringLiteral("ok"), true},
                                                    {QStringLiteral("result"),
                                                     QStringLiteral(" Line one\n\n\nLine two\nLine three\nLine four")}}}}}));
    // The new answer replaces the earlier description. Its leading blank goes, the two empty lines
    // are dropped, and "Line four" falls outside the three that remain.
    p.assist->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(p.description->toPlainText(), "Line one\nLine two\nLine three");

    // A refusal without a reason, and a silent service past the limit.
    SaveTemplateDialog::setAssistLimit(400);
    ASSERT_TRUE(service.script(path, {{{QStringLiteral("status"), 200},
                                       {QStringLiteral("body"), QJsonObject{{QStringLiteral("ok"), false}}}},
                                      {{QStringLiteral("delay"), 5000}}}));
    // Replies are used in the order scripted: round 0 gets the refusal, round 1 the silence. Both
    // must end in the same message and leave the description from the previous answer untouched.
    for (int round = 0; round < 2; ++round) {
        p.assist->click();
        ASSERT_TRUE(waitIdle());
        // No prompt came before the loop, so the exact count also shows that each click asks just
        // once.
        ASSERT_EQ(prompts.asked.size(), round + 1);
        EXPECT_EQ(prompts.asked.last().title, "AI Assist");
        EXPECT_EQ(prompts.asked.last().text, "The writing assistant is unavailable right now.");
        EXPECT_EQ(p.description->toPlainText(), "Line one\nLine two\nLine three");
    }
    // The limit belongs to the class and not to this dialog, so the short one would carry over to
    // dialogs built later.
    SaveTemplateDialog::setAssistLimit(60000);

    // Signed out, or without a name: nothing is sent.
    const int sent = service.count(path);
    account.token.clear();
    p.assist->click();
    EXPECT_EQ(prompts.asked.last().title, "Not signed in");
    // Any non-empty token counts as signed in, which lets the next click get past the sign-in
    // check and reach the one for the name.
    account.token = QStringLiteral("x");
    p.name->setText(QStringLiteral("  "));
    p.assist->click();
    EXPECT_EQ(prompts.asked.last().text,
              "Give the template a name first, so the assistant knows what it is describing.");
    EXPECT_EQ(service.count(path), sent);
}

} // namespace
