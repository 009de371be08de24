// The publish dialog's one multipart upload, read back part by part by the
// stand-in, the store's answers, and a project's instructions with their
// pictures and extra files.
#include "PublishFixture.h"

#include "templates/TemplateInfo.h"
#include "web/dialogs/PublishReplies.h"

#include <QHttpMultiPart>
#include <QTemporaryDir>

using namespace PublishFixture;

namespace {

class PublishUpload : public PublishTest {
protected:
    // The content is 13 bytes long, and the text expected for a too large upload quotes that
    // number. Without a picture the upload has no "thumb" part.
    std::unique_ptr<PublishPatternDialog> pattern(const QImage& thumb = QImage())
    {
        return std::make_unique<PublishPatternDialog>(QByteArray("pattern bytes"), thumb, QStringLiteral("Rose"),
                                                      nullptr);
    }
    std::unique_ptr<PublishPatternDialog> project(const QString& file = QStringLiteral("Box.tvn"))
    {
        // The callback hands out a small view of the project on request. The thumbnail is null, so
        // a project made here sends no "thumb".
        return std::make_unique<PublishPatternDialog>(
            QByteArray("project bytes"), file, QImage(), QStringLiteral("Box"), QStringList{QStringLiteral("1/8\" Ball")},
            QStringList{QStringLiteral("One board")}, [] {
                QImage view(40, 30, QImage::Format_RGB32);
                view.fill(Qt::darkGreen);
                return view;
            },
            nullptr);
    }
    // A flat colour is enough, as the tests look only at the size and type of the pictures that
    // arrive.
    static QImage picture(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(QColor(200, 120, 40));
        return image;
    }
    // Writes into the row that is selected now; select another row first to fill another step.
    static void writeStep(Parts& p, const QString& text)
    {
        p.steps->editor()->textField()->setPlainText(text);
    }
    // Parses the JSON text of the "instructions" part. If that is no valid object the result is
    // empty, and the checks on its fields fail.
    QJsonObject instructions()
    {
        return QJsonDocument::fromJson(receivedValue(QStringLiteral("instructions")).toUtf8()).object();
    }
};

TEST_F(PublishUpload, APatternGoesPartByPart)
{
    // At 60 by 40 the picture is small enough to arrive unscaled, which the width check below
    // relies on.
    auto d = pattern(picture(60, 40));
    Parts p(*d);
    ASSERT_TRUE(tagsSettled(*d));
    p.tagModel()->item(1)->setCheckState(Qt::Checked);
    p.tagModel()->item(4)->setCheckState(Qt::Checked);
    p.description->setPlainText(QStringLiteral(" A rose \n"));
    publish(*d);
    // The order is part of the check. The account's fields come first and the file parts last.
    EXPECT_EQ(receivedNames(),
              QStringList({"cid", "token", "title", "price", "description", "tags", "pattern", "thumb"}));
    EXPECT_EQ(service.kept(QStringLiteral("publish-received")).value("status").toInt(), 200);
    EXPECT_EQ(receivedValue("price"), "0.00");
    // The description goes out exactly as typed, with its spaces and line break, though the
    // writing assistant gets it trimmed.
    EXPECT_EQ(receivedValue("description"), " A rose \n");
    // Joined by a bare comma, not by the comma and space that the summary line shows.
    EXPECT_EQ(receivedValue("tags"), "Floral,Lettering");
    EXPECT_EQ(receivedPart("pattern").value("filename").toString(), "pattern.ptn");
    EXPECT_EQ(QByteArray::fromBase64(receivedPart("pattern").value("bytes").toString().toLatin1()), "pattern bytes");
    EXPECT_EQ(receivedPart("thumb").value("type").toString(), "image/png");
    EXPECT_EQ(receivedPart("thumb").value("width").toInt(), 60);
    // A fresh token for the upload, and no credential is kept.
    EXPECT_GE(account.forgotten, 1);
    EXPECT_FALSE(receivedPart("token").contains("value"));

    // Shared for free; the store's page is offered and opened only when asked.
    ASSERT_GE(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked.last().title, "Published");
    EXPECT_EQ(prompts.asked.last().text, "Your pattern is now shared for free on Mallowyard.");
    EXPECT_EQ(prompts.asked.last().buttons, QStringList({"OK", "View in store"}));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The first box was not answered with "View in store", so no page may have been opened.
    EXPECT_TRUE(opened.pages.isEmpty());

    auto again = pattern();
    // Button 1 is "View in store". The answer is queued before publish(), which opens the box.
    prompts.answer(1);
    publish(*again);
    ASSERT_EQ(opened.pages.size(), 1);
    EXPECT_EQ(opened.pages[0].scheme(), "https");
    // No picture, no tags: no "thumb", an empty "tags".
    EXPECT_EQ(receivedNames(), QStringList({"cid", "token", "title", "price", "description", "tags", "pattern"}));
    EXPECT_EQ(receivedValue("tags"), "");
}

TEST_F(PublishUpload, TheFreePriceIsZeroWithAPointInEveryLocale)
{
    // German writes 4,50 with a comma. The price sent to the store must not follow the user's
    // locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A price counts as free in two ways: the box is ticked whatever was typed (12.50 is sent as
    // 0.00), or it is not ticked and the price is 0. Only the third row is really priced, and it
    // ends at the Stripe box.
    const struct {
        bool free;
        double typed;
        const char* sent;
        const char* said;
    } cases[] = {
        {true, 12.50, "0.00", "Your pattern is now shared for free on Mallowyard."},
        {false, 0.0, "0.00", "Your pattern is now shared for free on Mallowyard."},
        {false, 4.50, "4.50", "Connect Stripe to sell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        auto d = pattern();
        Parts p(*d);
        p.free->setChecked(c.free);
        p.price->setValue(c.typed);
        prompts.answer(2); // the Stripe box: Cancel
        publish(*d);
        // The price can be read even in the Stripe case, since the store refuses only after it has
        // received the parts.
        EXPECT_EQ(receivedValue("price"), c.sent);
        ASSERT_FALSE(prompts.asked.isEmpty());
        // The free rows are recognised by the text of the box, the priced one by its title, so
        // either may match.
        EXPECT_TRUE(prompts.asked.last().text == c.said || prompts.asked.last().title == c.said)
            << prompts.asked.last().title.toStdString();
    }
}

TEST_F(PublishUpload, ATemplateIsHeldAsADraftAfterSharingForFree)
{
    TemplateInfo info;
    info.name = QStringLiteral("Crest");
    info.description = QStringLiteral("A crest.");
    // Nothing changes the price here, so the upload starts from the template's default of 4.50 and
    // runs into the Stripe box.
    PublishPatternDialog d(QByteArray("template project"), picture(20, 20), info, nullptr);
    Parts p(d);
    EXPECT_EQ(p.description->toPlainText(), "A crest.");
    ASSERT_TRUE(tagsSettled(d));
    // $4.50 needs Stripe; "Share for Free" sends a second upload at 0.00.
    prompts.answer(1);
    publish(d);
    // The second upload starts from the answer to the box, so its end is waited for separately
    // before anything is counted.
    ASSERT_TRUE(waitFor([&] { return d.result() == QDialog::Accepted; }));
    // One upload at 4.50 that the store refused, and one at 0.00 that it took.
    EXPECT_EQ(service.count(Prefix + QStringLiteral("publish-template")), 2);
    ASSERT_GE(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].title, "Connect Stripe to sell");
    EXPECT_EQ(prompts.asked[0].buttons, QStringList({"Set Up Stripe", "Share for Free", "Cancel"}));
    // The dialog ticks the box itself, so what it shows agrees with what was sent.
    EXPECT_TRUE(p.free->isChecked());
    EXPECT_EQ(receivedNames(), QStringList({"cid", "token", "title", "price", "description", "tags", "category",
                                            "manifest", "project", "thumb"}));
    // The parts read back are those of the latest upload, the free one.
    EXPECT_EQ(receivedValue("price"), "0.00");
    EXPECT_EQ(receivedValue("category"), "Templates");
    // The manifest is the template's info as JSON; the name shows that it was filled from the info
    // passed in.
    EXPECT_EQ(QJsonDocument::fromJson(receivedValue("manifest").toUtf8()).object().value("name").toString(), "Crest");
    EXPECT_EQ(receivedPart("project").value("filename").toString(), "template.tvn");
    // A draft offers no store page even though the store gave one.
    EXPECT_EQ(prompts.asked.last().title, "Uploaded");
    EXPECT_EQ(prompts.asked.last().buttons, QStringList({"OK"}));
}

TEST_F(PublishUpload, TheStoresOtherAnswers)
{
    const QString path = QStringLiteral("publish-pattern");
    // An empty text means the text is not compared, and an empty "opens" means that no page may
    // open. In the 409 rows the flag in the reply chooses the box, and its address is opened only
    // if the user agrees and it is https. A reply without "ok" and without a reason leaves nothing
    // after the colon.
    const struct {
        const char* what;
        QJsonObject reply;
        int answer; // the button pressed
        const char* title;
        const char* text;
        const char* opens; // "" nothing
    } cases[] = {
        {"too large", reply(413, {}), 0, "Too large to upload",
         "This pattern is 13 bytes, which is larger than Mallowyard accepts in one upload. Please let us know -- the "
         "store's upload limit has to be raised for templates this size.",
         ""},
        {"seller, yes", reply(409, {{"needsSeller", true}, {"signupUrl", "https://store.example/signup"}}), 0,
         "Become a seller", "", "https://store.example/signup"},
        {"seller over http", reply(409, {{"needsSeller", true}, {"signupUrl", "http://store.example/signup"}}), 0,
         "Become a seller", "", ""},
        {"link, no", reply(409, {{"needsLink", true}, {"linkUrl", "https://store.example/link"}}), 1,
         "Link your account", "", ""},
        {"stripe set-up", reply(409, {{"needsStripe", true}, {"setupUrl", "https://store.example/stripe"}}), 0,
         "Connect Stripe to sell", "", "https://store.example/stripe"},
        {"409 without a flag", reply(409, {{"error", "Held for review"}}), 0, "Couldn't publish",
         "The pattern could not be published: Held for review", ""},
        {"markup in the error", reply(400, {{"error", "<img src=\"https://x.example/a.png\">"}}), 0, "Couldn't publish",
         "<p>The pattern could not be published: &lt;img src=\"https://x.example/a.png\"&gt;</p>", ""},
        {"200 without ok", reply(200, {{"storeUrl", "https://store.example/p/1"}}), 0, "Couldn't publish",
         "The pattern could not be published: ", ""},
        {"a store page over http", reply(200, {{"ok", true}, {"storeUrl", "http://store.example/p/1"}}), 1, "Published",
         "Your pattern is now shared for free on Mallowyard.", ""},
        {"an answer past the cap", {{"status", 200}, {"body", QString(1100000, ' ')}}, 0, "Couldn't publish",
         "The pattern could not be published: The store's answer was too large.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The list of opened pages grows across dialogs, so without clearing it a page from an
        // earlier row would be counted in this one.
        opened.pages.clear();
        ASSERT_TRUE(script(path, {c.reply}));
        auto d = pattern();
        Parts p(*d);
        prompts.answer(c.answer);
        publish(*d);
        ASSERT_FALSE(prompts.asked.isEmpty());
        EXPECT_EQ(prompts.asked.last().title, c.title);
        if (*c.text) {
            EXPECT_EQ(prompts.asked.last().text, c.text);
        }
        // Here the store gave a page over http, so the box has no "View in store" button and the
        // queued answer 1 opens nothing. The dialog has closed as accepted, so the checks for an
        // editable dialog below do not apply.
        if (QLatin1String(c.title) == QLatin1String("Published")) {
            EXPECT_EQ(prompts.asked.last().buttons, QStringList({"OK"}));
            continue;
        }
        // Editable again, the status hidden.
        EXPECT_TRUE(p.publish->isEnabled());
        EXPECT_TRUE(p.title->isEnabled());
        EXPECT_TRUE(p.status->isHidden());
        // After a refusal the dialog must stay open for another try and not report success.
        EXPECT_NE(d->result(), QDialog::Accepted);
        if (*c.opens) {
            ASSERT_EQ(opened.pages.size(), 1);
            EXPECT_EQ(opened.pages[0], QUrl(QLatin1String(c.opens)));
        } else {
            EXPECT_TRUE(opened.pages.isEmpty());
        }
    }
}

TEST_F(PublishUpload, AFailedTransferShowsItsText)
{
    auto d = pattern();
    // The address is changed after the dialog was built and still takes effect, so it is read when
    // the upload starts.
    pointStoreAt(QStringLiteral("http://127.0.0.1:9"));
    publish(*d);
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().title, "Couldn't publish");
    EXPECT_TRUE(prompts.asked.last().text.startsWith("The pattern could not be published: "));
    // The reason comes from the network layer and its wording may differ, so the test asks only
    // that something follows the colon.
    EXPECT_GT(prompts.asked.last().text.size(), QStringLiteral("The pattern could not be published: ").size());

    // An address that may not carry the account is never sent to.
    pointStoreAt(QStringLiteral("http://store.example"));
    // The same dialog is used again, which also shows that a failed upload does not block the next
    // one.
    publish(*d);
    EXPECT_EQ(prompts.asked.last().title, "Couldn't publish");
    EXPECT_TRUE(Parts(*d).publish->isEnabled());
}

// One thing is wrong at a time, and it is put right before the next is tried: first the title,
// then the terms, then the account.
TEST_F(PublishUpload, ChecksBeforeSending)
{
    auto d = pattern();
    Parts p(*d);
    // Spaces alone count as no title, since the title is trimmed before the check.
    p.title->setText(QStringLiteral("   "));
    publish(*d);
    EXPECT_EQ(prompts.asked.last().title, "Missing title");
    p.title->setText(QStringLiteral("Rose"));
    p.rights->setChecked(false);
    // The button is pressed directly instead of through publish(), so that the box for the rights
    // stays unticked.
    p.publish->click();
    EXPECT_EQ(prompts.asked.last().title, "Accept terms");
    account.token.clear();
    publish(*d);
    EXPECT_EQ(prompts.asked.last().title, "Not signed in");
    EXPECT_EQ(prompts.asked.last().text, "Please sign in to your Hobbelstane account before publishing.");
    // Counted once at the end, for all three refusals together.
    EXPECT_EQ(service.count(Prefix + QStringLiteral("publish-pattern")), 0);
}

TEST_F(PublishUpload, CancelDuringAnUploadClosesAtOnce)
{
    ASSERT_TRUE(script(QStringLiteral("publish-pattern"), {{{"delay", 1500}}}));
    auto d = pattern();
    Parts p(*d);
    // The dialog has to be visible first, or the check that reject() hides it would prove nothing.
    d->show();
    p.rights->setChecked(true);
    // Pressed directly, so the test goes on while the reply is still held back for 1500 ms.
    p.publish->click();
    EXPECT_FALSE(p.publish->isEnabled());
    EXPECT_FALSE(p.status->isHidden());
    EXPECT_EQ(p.status->text(), "Publishing…");
    d->reject();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // The condition is never true, so this just runs the event loop for 2500 ms. The delayed reply
    // falls within that time, and a dialog that still listened to it would open a box.
    waitFor([] { return false; }, 2500);
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(PublishUpload, AStalledUploadEnds)
{
    // The third limit is the one for the upload. At 400 ms it ends the transfer well before the
    // 5000 ms reply.
    PublishPatternDialog::setLimits(15000, 60000, 400);
    ASSERT_TRUE(script(QStringLiteral("publish-pattern"), {{{"delay", 5000}}}));
    auto d = pattern();
    publish(*d);
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().text, "The pattern could not be published: The store did not answer in time.");
    // A timeout ends like any other failure: the dialog can be used for another try.
    EXPECT_TRUE(Parts(*d).publish->isEnabled());
}

TEST_F(PublishUpload, AProjectSendsItsInstructionsFirst)
{
    QTemporaryDir dir;
    const QString extra = dir.filePath(QStringLiteral("lid.stl"));
    QFile f(extra);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("solid lid");
    f.close();
    // Quotes and a line break would end the file name or start a new header line if they went into
    // the part's header unescaped.
    auto d = project(QStringLiteral("My \"Best\"\r\nBox.tvn"));
    Parts p(*d);
    ASSERT_TRUE(tagsSettled(*d));

    // The four suggested steps untouched: nothing is sent.
    publish(*d);
    EXPECT_EQ(prompts.asked.last().title, "Instructions needed");
    EXPECT_EQ(service.count(Prefix + QStringLiteral("publish-project")), 0);
    EXPECT_TRUE(p.publish->isEnabled());
    EXPECT_TRUE(p.status->isHidden());

    // Step 1 a picture only; step 2 text; step 3 a title only (left out).
    p.steps->editor()->addPicture(picture(1601, 10), QStringLiteral("  wide  "));
    // Changing the row has to store the picture of the first step before the editor shows the
    // second, or it would be lost.
    p.steps->rows()->setCurrentRow(1);
    writeStep(p, QStringLiteral("  Sand it.  "));
    // Exactly at the limit on both sides, so this picture must keep its size.
    p.steps->editor()->addPicture(picture(1600, 1600), QString());
    // An appendix with a title only, another with a picture.
    p.appendixes->add();
    p.appendixes->editor()->titleField()->setText(QStringLiteral(" Template "));
    p.appendixes->add();
    p.appendixes->editor()->addPicture(picture(30, 30), QString());
    p.final->addPicture(picture(10, 10), QStringLiteral("done"));
    // A null image adds nothing, not even its caption, so the final section ends up with one
    // picture.
    p.final->addPicture(QImage(), QStringLiteral("empty"));
    // The same file twice: two parts. Row 0 stays.
    prompts.answer(QStringList{extra, extra});
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Add File..."))
            b->click();
    // Row 0 is the project itself, followed by the extra file twice. The project cannot be removed
    // or selected.
    ASSERT_EQ(p.files->count(), 3);
    p.files->setCurrentRow(0);
    d->findChild<QPushButton*>(QStringLiteral("PublishRemoveFile"))->click();
    EXPECT_EQ(p.files->count(), 3);
    EXPECT_EQ(p.files->item(0)->flags() & Qt::ItemIsSelectable, Qt::NoItemFlags);

    publish(*d);
    EXPECT_EQ(service.kept(QStringLiteral("publish-received")).value("status").toInt(), 200)
        << qPrintable(prompts.asked.last().text);
    // Pictures are numbered through all sections: steps 0 and 1, the appendix 2, the final section
    // 3. They go out before the instructions that name them, and the account's fields follow the
    // files. The view callback adds no picture by itself.
    EXPECT_EQ(receivedNames(), QStringList({"img_0", "img_1", "img_2", "img_3", "instructions", "project_0",
                                            "project_1", "project_2", "cid", "token", "title", "price",
                                            "description", "tags"}));
    // The quoted name with its line break arrives whole, as one part.
    EXPECT_EQ(receivedPart("project_0").value("filename").toString(), "My \"Best\"\r\nBox.tvn");
    // Only the file's own name is sent, not the folder it came from.
    EXPECT_EQ(receivedPart("project_2").value("filename").toString(), "lid.stl");
    EXPECT_EQ(receivedPart("img_0").value("width").toInt(), 1600);
    // Pictures in the instructions travel as JPEG, while a pattern's thumbnail is PNG.
    EXPECT_EQ(receivedPart("img_0").value("type").toString(), "image/jpeg");
    EXPECT_EQ(receivedPart("img_1").value("width").toInt(), 1600);
    EXPECT_EQ(receivedPart("img_1").value("height").toInt(), 1600);

    const QJsonObject record = instructions();
    const QJsonArray steps = record.value("steps").toArray();
    // Two of the four suggested steps remain: the one with a picture and the one with a text.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].toObject().value("text").toString(), "");
    EXPECT_EQ(steps[0].toObject().value("images").toArray()[0].toObject().value("caption").toString(), "wide");
    EXPECT_EQ(steps[1].toObject().value("text").toString(), "Sand it.");
    EXPECT_EQ(steps[1].toObject().value("title").toString(), "Prepare Pieces");
    const QJsonArray appendixes = record.value("appendixes").toArray();
    // A title alone is enough to keep an appendix, though it is not enough for a step.
    ASSERT_EQ(appendixes.size(), 2);
    EXPECT_EQ(appendixes[0].toObject().value("title").toString(), "Template");
    EXPECT_TRUE(appendixes[0].toObject().value("images").toArray().isEmpty());
    // The record refers to a picture by the name of its part, so the numbers here must match the
    // order of the parts above.
    EXPECT_EQ(appendixes[1].toObject().value("images").toArray()[0].toObject().value("file").toString(), "img_2");
    const QJsonArray finalImages = record.value("final").toObject().value("images").toArray();
    ASSERT_EQ(finalImages.size(), 1);
    EXPECT_EQ(finalImages[0].toObject().value("file").toString(), "img_3");
    EXPECT_EQ(record.value("materials").toObject().value("bits").toArray(), QJsonArray({"1/8\" Ball"}));
    // QJsonObject keeps its keys sorted, so "appendixes" comes first, and the compact form puts no
    // space after the brace.
    EXPECT_TRUE(receivedValue("instructions").startsWith("{\"appendixes\":"));
}

TEST_F(PublishUpload, AnUnreadableExtraFileSendsNothing)
{
    auto d = project();
    Parts p(*d);
    // Without a written step the check for instructions would stop the upload before the missing
    // file could matter.
    writeStep(p, QStringLiteral("Carve."));
    prompts.answer(QStringList{QStringLiteral("/nonexistent/lid.stl")});
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Add File..."))
            b->click();
    publish(*d);
    EXPECT_EQ(prompts.asked.last().title, "Missing file");
    EXPECT_EQ(prompts.asked.last().text, "Could not read /nonexistent/lid.stl.");
    // One unreadable file gives up the whole upload; the project is not sent without it.
    EXPECT_EQ(service.count(Prefix + QStringLiteral("publish-project")), 0);
    EXPECT_TRUE(p.publish->isEnabled());
}

TEST_F(PublishUpload, SectionListsKeepTheirOrder)
{
    auto d = project();
    Parts p(*d);
    InstrSectionList* steps = p.steps;
    // A row's text is made of its position and the section's title, so it has to be rebuilt when
    // either changes.
    EXPECT_EQ(steps->rows()->item(2)->text(), "Step 3: Assemble (optional, if there is an assembly)");
    writeStep(p, QStringLiteral("first"));
    // There is nowhere to move to, but the call still takes the typed text out of the editor, so
    // sections() sees it.
    steps->moveUp(); // the first row only commits
    EXPECT_EQ(steps->sections()[0].text, "first");
    steps->moveDown();
    // The selection follows the moved section, and the rows are numbered anew: the former step 1
    // is now "Step 2: Carve The Project".
    EXPECT_EQ(steps->current(), 1);
    EXPECT_EQ(steps->sections()[1].text, "first");
    EXPECT_EQ(steps->rows()->item(1)->text(), "Step 2: Carve The Project");
    // The editor's title renames its row; the hint is the placeholder.
    steps->editor()->titleField()->setText(QString());
    // Typed key by key like a user would, since QLineEdit sends textEdited only for typing and not
    // for setText().
    QTest::keyClicks(steps->editor()->titleField(), QStringLiteral("Mill"));
    EXPECT_EQ(steps->rows()->item(1)->text(), "Step 2: Mill");
    // The hint belongs to the section: it moved along with it and survives the new title.
    EXPECT_TRUE(steps->editor()->textField()->placeholderText().startsWith("Describe the process of carving"));

    // Removing every section leaves the editor disabled; "+ Add" selects the new one.
    InstrSectionList* pages = p.appendixes;
    // The appendixes start out empty, so there is no section the editor could write to.
    EXPECT_FALSE(pages->editor()->isEnabled());
    pages->add();
    EXPECT_TRUE(pages->editor()->isEnabled());
    EXPECT_EQ(pages->rows()->item(0)->text(), "Appendix 1: (untitled)");
    // An added section has no hint of its own and falls back to a general one.
    EXPECT_EQ(pages->editor()->textField()->placeholderText(), "Describe this step...");
    pages->remove();
    EXPECT_EQ(pages->sections().size(), 0);
    EXPECT_FALSE(pages->editor()->isEnabled());
}

// A plain test without the fixture, as these helpers need neither a store nor a dialog.
TEST(PublishReplies, FileNamesAreEscapedAndPricesUseAPoint)
{
    // Only the quote and the two line break characters are replaced, each by its percent code.
    EXPECT_EQ(PublishReplies::escapeFileName(QStringLiteral("a\"b\r\nc.tvn")), "a%22b%0D%0Ac.tvn");
    // A percent sign and letters outside ASCII stay as they are, so a name that already holds a
    // "%" is not changed.
    EXPECT_EQ(PublishReplies::escapeFileName(QStringLiteral("Café 50%.tvn")), "Café 50%.tvn");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(PublishReplies::priceText(4.5), "4.50");
    EXPECT_EQ(PublishReplies::priceText(999.99), "999.99");
    // A negative price is sent as zero, never with a minus sign.
    EXPECT_EQ(PublishReplies::priceText(-1), "0.00");
    // The default locale holds for the whole process, so it is set back to C here; otherwise later
    // tests would run with German number formats.
    QLocale::setDefault(QLocale::c());
}

} // namespace
