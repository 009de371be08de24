// The publish dialog's listing by kind, the store's tag list with its
// keyword fallback, and the writing assistant against the stand-in.
#include "PublishFixture.h"

#include "templates/TemplateInfo.h"

#include <QListView>
#include <QTest>

using namespace PublishFixture;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class PublishListing : public PublishTest {};

// The description stays unset on purpose: the listing test expects an empty description field with
// its placeholder showing.
TemplateInfo crest()
{
    TemplateInfo info;
    info.name = QStringLiteral("Heritage Crest");
    info.category = QStringLiteral("Sign");
    return info;
}

// The 2048 default bytes make the size line read exactly "2.00 KiB". The dialog is created without
// a parent, so the caller owns it and has to wrap it in a unique_ptr.
PublishPatternDialog* project(const QByteArray& bytes = QByteArray(2048, 'p'), const QString& file = QStringLiteral("Box.tvn"))
{
    return new PublishPatternDialog(bytes, file, QImage(), QStringLiteral("Box"), {QStringLiteral("1/8\" Ball")},
                                    {QStringLiteral("One board, 12\" x 8\" x 0.75\"")}, {}, nullptr);
}

TEST_F(PublishListing, EachKindShowsItsOwnFields)
{
    PublishPatternDialog pattern(QByteArray("ptn"), QImage(), QStringLiteral("Rose"), nullptr);
    Parts a(pattern);
    EXPECT_EQ(pattern.windowTitle(), "Share on Mallowyard");
    EXPECT_EQ(a.publish->text(), "Share");
    // A plain pattern has neither a size line nor tabs, so Parts holds null for both. Later tests
    // on patterns must not touch these two members.
    EXPECT_EQ(a.size, nullptr);
    EXPECT_EQ(a.tabs, nullptr);
    EXPECT_TRUE(a.free->isChecked());
    EXPECT_FALSE(a.price->isEnabled());
    EXPECT_EQ(a.title->text(), "Rose");

    // 3 * 1024 * 1024 / 2 is 1572864 bytes, one and a half MiB, which checks the unit as well as
    // the two decimals.
    PublishPatternDialog templ(QByteArray(3 * 1024 * 1024 / 2, 't'), QImage(), crest(), nullptr);
    Parts b(templ);
    EXPECT_EQ(templ.windowTitle(), "Publish to Mallowyard");
    EXPECT_EQ(b.publish->text(), "Publish");
    ASSERT_NE(b.size, nullptr);
    EXPECT_EQ(b.size->text(), "Upload size: 1.50 MiB");
    EXPECT_EQ(b.tabs, nullptr);
    // A template starts with a price, unlike a pattern or a project, which both start as free.
    EXPECT_FALSE(b.free->isChecked());
    EXPECT_TRUE(b.price->isEnabled());
    EXPECT_DOUBLE_EQ(b.price->value(), 4.50);
    EXPECT_EQ(b.title->text(), "Heritage Crest");
    EXPECT_TRUE(b.description->toPlainText().isEmpty());
    EXPECT_EQ(b.description->placeholderText(), "Describe your template for buyers…");
    b.free->setChecked(true);
    EXPECT_FALSE(b.price->isEnabled());
    // price() has to follow the free box: 4.50 stood in the field just before the tick, and the
    // answer is still 0.
    EXPECT_DOUBLE_EQ(templ.price(), 0.0);

    std::unique_ptr<PublishPatternDialog> box(project());
    Parts c(*box);
    ASSERT_NE(c.size, nullptr);
    EXPECT_EQ(c.size->text(), "Upload size: 2.00 KiB");
    ASSERT_NE(c.tabs, nullptr);
    QStringList tabs;
    for (int i = 0; i < c.tabs->count(); ++i)
        tabs << c.tabs->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Listing", "Materials", "Steps", "Final", "Appendixes"}));
    EXPECT_TRUE(c.free->isChecked());
    EXPECT_EQ(box->findChild<QPlainTextEdit*>(QStringLiteral("PublishBoards"))->toPlainText(),
              "One board, 12\" x 8\" x 0.75\"");
}

TEST_F(PublishListing, TheTitleTakesAtMost120Characters)
{
    // The limit is checked on two paths. Here the 121 characters come in through the constructor,
    // below they are typed key by key, and in both cases the last one is dropped.
    PublishPatternDialog d(QByteArray("ptn"), QImage(), QString(121, 'a'), nullptr);
    Parts p(d);
    EXPECT_EQ(p.title->text().size(), 120);
    p.title->clear();
    p.title->setFocus();
    QTest::keyClicks(p.title, QString(121, 'b'));
    EXPECT_EQ(p.title->text(), QString(120, 'b'));
    p.title->setText(QStringLiteral("  Rose  "));
    EXPECT_EQ(d.titleText(), "Rose");
}

TEST_F(PublishListing, TagsLoadAndToggleWithoutTheHeader)
{
    PublishPatternDialog d(QByteArray("ptn"), QImage(), QStringLiteral("Rose"), nullptr);
    Parts p(d);
    ASSERT_TRUE(tagsSettled(d));
    // Row 0 of the model is the header that the closed combo box shows, so the tags start at row 1
    // and four tags make five rows.
    QStandardItemModel* model = p.tagModel();
    // The stand-in lists Floral (42), Celtic (17), Animals (0) and Lettering (no count).
    ASSERT_EQ(model->rowCount(), 5) << p.summary->text().toStdString();
    EXPECT_TRUE(p.tags->isEnabled());
    EXPECT_EQ(model->item(1)->text(), "Floral");
    EXPECT_EQ(model->item(1)->toolTip(), "42 pattern(s) in the store use this tag");
    EXPECT_TRUE(model->item(3)->toolTip().isEmpty());
    EXPECT_TRUE(model->item(4)->toolTip().isEmpty());
    EXPECT_EQ(p.summary->text(), "Pick the tags buyers would search for. You can choose several.");
    EXPECT_EQ(p.tags->currentText(), "Choose tags…");

    // The popup must be open before the releases below, because they aim at the centre of each
    // row's rectangle in the view.
    d.show();
    p.tags->showPopup();
    QAbstractItemView* view = p.tags->view();
    // Sends only the release, without a press, to the viewport at the middle of the given row.
    // Each release toggles that row's tag.
    const auto release = [&](int row) {
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(row, 0)).center());
    };
    // The header row is no tag: releasing on it must leave the selection empty.
    release(0);
    EXPECT_TRUE(d.selectedTags().isEmpty());
    release(1);
    release(2);
    EXPECT_EQ(d.selectedTags(), QStringList({"Floral", "Celtic"}));
    EXPECT_EQ(p.summary->text(), "Selected: Floral, Celtic");
    EXPECT_EQ(model->item(0)->text(), "2 tag(s) selected");
    // Toggling must not move the current index away from the header, or the closed box would show
    // one tag's name instead of the count.
    EXPECT_EQ(p.tags->currentIndex(), 0);
    release(1);
    release(2);
    EXPECT_TRUE(d.selectedTags().isEmpty());
    EXPECT_EQ(model->item(0)->text(), "Choose tags…");
    EXPECT_EQ(p.summary->text(), "Pick the tags buyers would search for. You can choose several.");
    p.tags->hidePopup();
}

TEST_F(PublishListing, AnUnusableTagListGivesTheKeywordField)
{
    const QString path = QStringLiteral("pattern-tags");
    // The first three replies carry a tag that could be used, so it is the status or the "ok" flag
    // alone that has to reject them. The last body is 1100000 characters long, more than the
    // dialog accepts.
    const struct {
        const char* what;
        QJsonObject reply;
    } cases[] = {
        {"status 500", reply(500, {{"ok", true}, {"tags", QJsonArray{QJsonObject{{"name", "A"}}}}})},
        {"ok false", reply(200, {{"ok", false}, {"tags", QJsonArray{QJsonObject{{"name", "A"}}}}})},
        {"no ok", reply(200, {{"tags", QJsonArray{QJsonObject{{"name", "A"}}}}})},
        {"empty list", reply(200, {{"ok", true}, {"tags", QJsonArray{}}})},
        {"not JSON", {{"status", 200}, {"body", "<html>"}}},
        {"past the cap", {{"status", 200}, {"body", QString(1100000, 'x')}}},
    };
    // The reply is scripted before the dialog is built, because the dialog asks for its tags
    // without ever being shown. Each case needs a new dialog for the same reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(script(path, {c.reply}));
        PublishPatternDialog d(QByteArray("ptn"), QImage(), QStringLiteral("Rose"), nullptr);
        Parts p(d);
        ASSERT_TRUE(tagsSettled(d));
        // The field is asked for through the dialog at this moment instead of being held by Parts,
        // since it is there only once the list has failed.
        ASSERT_NE(p.keywords(d), nullptr);
        EXPECT_EQ(p.keywords(d)->placeholderText(), "comma, separated, keywords");
        EXPECT_TRUE(p.tags->isHidden());
        EXPECT_EQ(p.summary->text(), "The store's tag list could not be loaded — type keywords instead.");
        EXPECT_TRUE(d.selectedTags().isEmpty());
    }

    // Nameless tags add no row, a count of 0 no tooltip.
    ASSERT_TRUE(script(path, {reply(200, {{"ok", true},
                                          {"tags", QJsonArray{QJsonObject{{"count", 3}}, QJsonObject{{"name", ""}},
                                                              QJsonObject{{"name", "Oak"}, {"count", 0}}}}})}));
    PublishPatternDialog named(QByteArray("ptn"), QImage(), QStringLiteral("Rose"), nullptr);
    ASSERT_TRUE(tagsSettled(named));
    // Three entries arrive, but only "Oak" has a name, so the model holds the header and one tag.
    ASSERT_EQ(Parts(named).tagModel()->rowCount(), 2);
    EXPECT_EQ(Parts(named).tagModel()->item(1)->text(), "Oak");
    EXPECT_TRUE(Parts(named).tagModel()->item(1)->toolTip().isEmpty());
}

TEST_F(PublishListing, AFailedOrStalledTagListFallsBack)
{
    // Nothing listens there.
    pointStoreAt(QStringLiteral("http://127.0.0.1:9"));
    PublishPatternDialog refused(QByteArray("ptn"), QImage(), QStringLiteral("Rose"), nullptr);
    ASSERT_TRUE(tagsSettled(refused));
    EXPECT_NE(Parts(refused).keywords(refused), nullptr);

    pointStoreAt(service.base().toString());
    // The first limit is the one for the tag list, in milliseconds. At 300 it runs out long before
    // the reply that is delayed by 5000.
    PublishPatternDialog::setLimits(300, 60000, 60000);
    ASSERT_TRUE(script(QStringLiteral("pattern-tags"), {{{"delay", 5000}}}));
    PublishPatternDialog stalled(QByteArray("ptn"), QImage(), QStringLiteral("Rose"), nullptr);
    Parts p(stalled);
    // Checked before the event loop runs again, so the dialog is still in its loading state.
    EXPECT_EQ(p.summary->text(), "Loading tags…");
    EXPECT_FALSE(p.tags->isEnabled());
    // The wait of 3000 is shorter than the reply's delay, so the keyword field can only come from
    // the dialog's own limit and not from a late answer.
    ASSERT_TRUE(waitFor([&] { return p.keywords(stalled) != nullptr; }, 3000));
    EXPECT_EQ(p.summary->text(), "The store's tag list could not be loaded — type keywords instead.");
}

TEST_F(PublishListing, TheAssistantWritesTheDescription)
{
    const QString path = Prefix + QStringLiteral("writing-assist");
    // No title, no tags and no description: the one state in which the assistant refuses to ask
    // the store.
    PublishPatternDialog d(QByteArray("ptn"), QImage(), QString(), nullptr);
    Parts p(d);
    ASSERT_TRUE(tagsSettled(d));
    p.assist->click();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, "AI Assist");
    EXPECT_EQ(prompts.asked[0].text,
              "Add a title, pick some tags, or start a description first, so the assistant knows what to write about.");
    EXPECT_EQ(service.count(path), 0);

    // A title and two tags make the context; a fresh token for each request.
    p.title->setText(QStringLiteral("Rose"));
    // Setting the check state on the model selects a tag just as a click in the popup does, so no
    // popup is needed here.
    p.tagModel()->item(1)->setCheckState(Qt::Checked);
    p.tagModel()->item(2)->setCheckState(Qt::Checked);
    p.description->setPlainText(QStringLiteral("  an old rose  "));
    // The count is taken before the click, since what matters is that one request drops exactly
    // one cached token.
    const int forgotten = account.forgotten;
    p.assist->click();
    // click() returns before any reply can be handled, so the busy state is visible here without
    // waiting.
    EXPECT_EQ(p.assist->text(), "Working…");
    EXPECT_FALSE(p.assist->isEnabled());
    // The button is enabled again only when the reply has been dealt with, so the tests use it as
    // the sign that the request is over.
    ASSERT_TRUE(waitFor([&] { return p.assist->isEnabled(); }));
    EXPECT_EQ(p.assist->text(), "AI Assist");
    EXPECT_EQ(account.forgotten, forgotten + 1);
    const QJsonObject sent = service.kept(QStringLiteral("writing-assist"));
    EXPECT_EQ(sent.value("field_type").toString(), "product_description");
    // The surrounding spaces of "  an old rose  " are stripped before the text is sent.
    EXPECT_EQ(sent.value("existing_text").toString(), "an old rose");
    EXPECT_EQ(sent.value("context").toString(), "Pattern title: Rose. Tags: Floral, Celtic");
    EXPECT_TRUE(p.description->toPlainText().startsWith("This design")) << p.description->toPlainText().toStdString();

    // "ok" without "result" empties the field.
    ASSERT_TRUE(service.script(path, {reply(200, {{"ok", true}})}));
    p.assist->click();
    ASSERT_TRUE(waitFor([&] { return p.assist->isEnabled(); }));
    EXPECT_TRUE(p.description->toPlainText().isEmpty());

    // A failed transfer restores the button and says so; the store's own reason is shown as given.
    p.description->setPlainText(QStringLiteral("kept"));
    // Two replies are queued and used up in order, one for each click in the loop below. The
    // expected texts stand in the same order.
    ASSERT_TRUE(service.script(path, {{{"status", 502}, {"body", ""}}, reply(200, {{"ok", false}, {"error", "<b>No credit</b>"}})}));
    // Markup from the store is shown as typed, never rendered.
    for (const char* expected : {"The writing assistant is unavailable right now.", "<p>&lt;b&gt;No credit&lt;/b&gt;</p>"}) {
        const qsizetype before = prompts.asked.size();
        p.assist->click();
        ASSERT_TRUE(waitFor([&] { return p.assist->isEnabled(); }));
        // Exactly one more box: a failure must be reported, but not twice.
        ASSERT_EQ(prompts.asked.size(), before + 1);
        EXPECT_EQ(prompts.asked.last().title, "AI Assist");
        EXPECT_EQ(prompts.asked.last().text, expected);
        EXPECT_EQ(p.assist->text(), "AI Assist");
        // An error leaves the user's text alone, unlike the "ok" without a result above, which
        // clears it.
        EXPECT_EQ(p.description->toPlainText(), "kept");
    }

    // Signed out: nothing is sent and the button stays as it was.
    const int before = service.count(path);
    account.token.clear();
    p.assist->click();
    EXPECT_EQ(prompts.asked.last().title, "Not signed in");
    EXPECT_TRUE(p.assist->isEnabled());
    EXPECT_EQ(service.count(path), before);
}

TEST_F(PublishListing, TheAssistantsContextByKindAndSection)
{
    // No tag is picked here, so the context ends after the title, with no "Tags:" part and no full
    // stop.
    PublishPatternDialog templ(QByteArray("tvn"), QImage(), crest(), nullptr);
    ASSERT_TRUE(tagsSettled(templ));
    Parts(templ).assist->click();
    ASSERT_TRUE(waitFor([&] { return Parts(templ).assist->isEnabled(); }));
    EXPECT_EQ(service.kept(QStringLiteral("writing-assist")).value("context").toString(), "Pattern title: Heritage Crest");

    std::unique_ptr<PublishPatternDialog> box(project());
    Parts p(*box);
    // The final section and the step editor use the same object name for their button, so the
    // search starts at the section and not at the dialog.
    QPushButton* finalAssist = p.final->findChild<QPushButton*>(QStringLiteral("SectionAssist"));
    ASSERT_NE(finalAssist, nullptr);
    finalAssist->click();
    ASSERT_TRUE(waitFor([&] { return finalAssist->isEnabled(); }));
    const QJsonObject sent = service.kept(QStringLiteral("writing-assist"));
    EXPECT_EQ(sent.value("field_type").toString(), "wizard_description");
    EXPECT_EQ(sent.value("context").toString(),
              "Project: Box. It should answer: Any last steps, tips or just a thank you. Add any final images of the "
              "completed project if you wish.");
    // The answer lands in the section's own text field, which was empty before the click.
    EXPECT_FALSE(p.final->textField()->toPlainText().isEmpty());

    // A step names itself; its editor sends also with an empty text.
    QPushButton* stepAssist = p.steps->editor()->findChild<QPushButton*>(QStringLiteral("SectionAssist"));
    stepAssist->click();
    ASSERT_TRUE(waitFor([&] { return stepAssist->isEnabled(); }));
    const QJsonObject step = service.kept(QStringLiteral("writing-assist"));
    EXPECT_EQ(step.value("field_type").toString(), "wizard_step");
    // Only the start is compared, because the step's hint goes on after these words.
    EXPECT_TRUE(step.value("context").toString().startsWith("Project: Box. This step: Carve The Project. It should "
                                                            "answer: Describe the process of carving"));
    // The appendixes have no assistant.
    EXPECT_EQ(p.appendixes->editor()->findChild<QPushButton*>(QStringLiteral("SectionAssist")), nullptr);
}

} // namespace
