// The generation dialog against the stand-in of the AI relief service: the
// size in a description, prices and the balance, pictures and their changes,
// the refused token, the watchdog, the balance that never ends a picture
// request, the missing credits, the address rule and the proposed file name.
#include "AiTestSupport.h"
#include "LogCapture.h"

#include "account/dialogs/AiGeneratePatternDialog.h"
#include "account/dialogs/CropView.h"
#include "account/dialogs/ImageCropDialog.h"
#include "core/TykSettings.h"
#include "account/dialogs/AiRelief.h"
#include "platform/webservice/GenPatternRoutes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the next modal window (a message box or the crop dialog) once it shows.
void answerModal(std::function<void(QWidget*)> answer)
{
    // The timer lives on the heap because this function returns before the window opens. It then
    // fires inside the modal window's own event loop, while the test is blocked in the call that
    // opened it. Call this before the step that shows the window.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Both values are captured by copy, since the parameter is gone by the time the timer fires.
    // Whatever the answer itself refers to must live until the window has been answered.
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The generation dialog can itself be the active modal window. It is passed over, and
            // the timer keeps looking for the window on top of it.
            if (modal->inherits("AiGeneratePatternDialog"))
                return;
            // Stopped before the answer runs: an answer that enters an event loop would otherwise
            // let the timer fire again and answer twice. deleteLater is needed because the timer
            // is still emitting its own signal.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

TEST(AiGeneratePatternDialogSize, DescriptionsNameTheirSize)
{
    // The rest is the description without the size, the aspect is the two sides as typed, and the
    // size is the longer side in inches: "6.5 by 14.25 inch" gives 6.5:14.25 and 14.25.
    struct Case {
        const char* text;
        const char* rest;
        const char* aspect;
        double size;
    };
    // A unit is what makes numbers a size. "a 12 x 8 sign" has none, so the text stays whole and
    // the size is 0. One number with a unit gives a size but no aspect.
    const Case cases[] = {
        {"a rose 12 x 8 in", "a rose", "12:8", 12},
        {"12 X 8 IN rose", "rose", "12:8", 12},
        {"an owl 10 inches", "an owl", "", 10},
        {"a 12 x 8 sign", "a 12 x 8 sign", "", 0},
        {"oak leaf 10 x 6\"", "oak leaf", "10:6", 10},
        {"an oak leaf 8 in", "an oak leaf", "", 8},
        {"a sign 6.5 by 14.25 inch", "a sign", "6.5:14.25", 14.25},
    };
    for (const Case& c : cases) {
        // Both start at 0 so that h > 0 below can tell a pair of sides from a single size or none.
        double w = 0, h = 0;
        QString rest;
        // This call also fills w, h and rest, so it has to come before the checks that read them.
        EXPECT_DOUBLE_EQ(AiGeneratePatternDialog::parseSizeInches(QLatin1String(c.text), &w, &h, &rest), c.size)
            << c.text;
        EXPECT_EQ(rest, QLatin1String(c.rest)) << c.text;
        const QString aspect = h > 0 ? QStringLiteral("%1:%2").arg(w).arg(h) : QString();
        EXPECT_EQ(aspect, QLatin1String(c.aspect)) << c.text;
    }
}

TEST(AiGeneratePatternDialogSize, SaveNamesAreCleaned)
{
    // The rows cover the cut to 48 characters before the suffix, the fallback name when nothing
    // usable is left, and the removal of "/" and ":" together with the doubled space that would
    // leave. Hyphens and underscores stay.
    const struct {
        QString description;
        QString name;
    } cases[] = {
        {QString(60, QLatin1Char('a')), QString(48, QLatin1Char('a')) + QStringLiteral(".png")},
        {QStringLiteral("?!..,;"), QStringLiteral("pattern.png")},
        {QString(), QStringLiteral("pattern.png")},
        {QStringLiteral("  a rose / with: thorns  "), QStringLiteral("a rose with thorns.png")},
        {QStringLiteral("oak_leaf-2"), QStringLiteral("oak_leaf-2.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AiGeneratePatternDialog::proposedFileName(c.description), c.name) << qPrintable(c.description);
}

class AiGeneratePatternDialogTest : public AiTest {};

TEST_F(AiGeneratePatternDialogTest, PricesAndBalanceFromTheReplies)
{
    // The first reply names other prices.
    ASSERT_TRUE(scriptAi({replyOf({{"type", "balance"}, {"balance", 12}, {"cost_image", 2}, {"cost_refine", 1.5},
                                   {"cost_3d", 10}, {"cost_lineart", 7.5}})}));
    // The constructor starts a balance query, but its reply needs the event loop. The two checks
    // that follow therefore still see the built-in prices of 1 and 8 credits.
    AiGeneratePatternDialog dialog;
    EXPECT_EQ(dialog.generateButton()->text(), QStringLiteral("Generate (1 credit)"));
    EXPECT_EQ(dialog.make3dButton()->text(), QStringLiteral("Make 3D (8 credits)"));
    // Connected after construction and still in time, because the reply cannot be handled before
    // waitFor runs the event loop.
    QSignalSpy changes(&dialog, &AiGeneratePatternDialog::balanceChanged);
    ASSERT_TRUE(waitFor([&] { return changes.size() == 1; }));
    EXPECT_DOUBLE_EQ(changes[0][0].toDouble(), 12);
    EXPECT_EQ(dialog.generateButton()->text(), QStringLiteral("Generate (2 credit)"));
    EXPECT_EQ(dialog.changeButton()->text(), QStringLiteral("Apply Change (1.5 credit)"));
    EXPECT_EQ(dialog.make3dButton()->text(), QStringLiteral("Make 3D (10 credits)"));
    EXPECT_EQ(dialog.lineArtButton()->text(), QStringLiteral("Make Line Art (7.5 credits)"));

    // The same balance again emits nothing.
    dialog.netFinished(endpoint(), {{QStringLiteral("balance"), 12}, {QStringLiteral("type"), QStringLiteral("image")}});
    EXPECT_EQ(changes.size(), 1);
    // Handing the reply straight to netFinished takes effect within the call, so no wait is
    // needed. The balance goes from 12 to 11, which is a change and emits again.
    dialog.netFinished(endpoint(), {{QStringLiteral("balance"), 11}, {QStringLiteral("type"), QStringLiteral("balance")}});
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(AiGeneratePatternDialogTest, APreviewAndItsChangeFromTheService)
{
    AiGeneratePatternDialog dialog;
    // The starting balance has to be in before the preview, as the check after it subtracts the
    // picture's cost from this figure.
    ASSERT_TRUE(waitFor([&] { return dialog.balance() == GenPatternRoutes::DemoBalance; }));
    EXPECT_FALSE(dialog.make3dButton()->isEnabled());
    // With no description the request is not made; the status line says what is missing.
    dialog.onPreview();
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Type a description first (or use Import Image)."));

    dialog.descriptionEdit()->setText(QStringLiteral("  a rose 12 x 8 in "));
    dialog.onPreview();
    EXPECT_TRUE(dialog.busy());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Making a 2D preview…"));
    // The typed text is trimmed and split for the service: the size leaves the subject and travels
    // as the aspect.
    EXPECT_EQ(dialog.lastRequest().value("subject").toString(), QStringLiteral("a rose"));
    EXPECT_EQ(dialog.lastRequest().value("aspect").toString(), QStringLiteral("12:8"));
    EXPECT_FALSE(dialog.generateButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
    EXPECT_FALSE(dialog.image().isNull());
    EXPECT_FALSE(dialog.imageUrl().isEmpty());
    EXPECT_FALSE(dialog.imageB64().isEmpty());
    EXPECT_TRUE(dialog.make3dButton()->isEnabled());
    EXPECT_DOUBLE_EQ(dialog.balance(), GenPatternRoutes::DemoBalance - GenPatternRoutes::CostImage);

    dialog.changeEdit()->setText(QStringLiteral(" more petals "));
    // Kept as a copy, because the reply to the change replaces the address, and both the request
    // and the new picture are compared with the old one.
    const QString before = dialog.imageUrl();
    dialog.onRefine();
    EXPECT_EQ(dialog.lastRequest().value("image_url").toString(), before);
    // The dialog holds the bytes as well, but a picture the service already knows is named by its
    // address alone.
    EXPECT_FALSE(dialog.lastRequest().contains("image_b64"));
    EXPECT_EQ(dialog.lastRequest().value("instruction").toString(), QStringLiteral("more petals"));
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
    EXPECT_NE(dialog.imageUrl(), before);

    // This sends nothing to wait for: the dialog is accepted at once, and its accessors hand the
    // choice to the caller.
    dialog.onMake3d();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.model(), QStringLiteral("hitem3d"));
    // Unlike the subject of the preview request, this one keeps the size in the text and is merely
    // trimmed. The size is also given separately, as the longer side of 12 x 8.
    EXPECT_EQ(dialog.subject(), QStringLiteral("a rose 12 x 8 in"));
    EXPECT_DOUBLE_EQ(dialog.sizeInches(), 12);
}

TEST_F(AiGeneratePatternDialogTest, ARefusedPictureRequestIsRepeatedOnceWithANewToken)
{
    AiGeneratePatternDialog dialog;
    // The balance query must be finished before the refusal is scripted, or it would take the
    // reply meant for the picture request.
    ASSERT_TRUE(waitFor([&] { return dialog.balance() >= 0; }));
    const int auths = authCount();
    // One refusal is scripted, so the repetition gets the service's ordinary answer and a picture.
    ASSERT_TRUE(scriptAi({replyOf({{"error", "Please sign in again."}})}));
    dialog.descriptionEdit()->setText(QStringLiteral("an owl"));
    dialog.onPreview();
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
    EXPECT_FALSE(dialog.image().isNull()) << qPrintable(dialog.statusLabel()->text());
    // Balance, the refused request and its repetition.
    EXPECT_EQ(aiCount(), 3);
    EXPECT_EQ(authCount(), auths + 1); // a fresh token was asked for

    // Refused twice in a row: shown as an error, not repeated again.
    ASSERT_TRUE(scriptAi({replyOf({{"error", "Please sign in again."}}), replyOf({{"error", "Please sign in again."}})}));
    // The earlier repetition does not count against this request: it is again repeated once, and
    // the second refusal ends it.
    dialog.onPreview();
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Error: Please sign in again."));
    // The 3 requests from before, plus this one and its single repetition.
    EXPECT_EQ(aiCount(), 5);
}

TEST_F(AiGeneratePatternDialogTest, AFailedBalanceReplyNeverEndsAPictureRequest)
{
    // The balance query fails (and is refused) while the picture request runs.
    ASSERT_TRUE(scriptAi({{{"status", 500}, {"body", "down"}, {"contentType", "text/plain"}, {"delay", 400}},
                          {{"delay", 1500}}}));
    AiGeneratePatternDialog dialog;
    // The balance query has to reach the service first, so that it takes the failing reply and the
    // picture request takes the slow one.
    ASSERT_TRUE(waitFor([&] { return aiCount() == 1; }));
    dialog.descriptionEdit()->setText(QStringLiteral("an owl"));
    dialog.onPreview();
    // 900 ms lies between the two delays: the balance reply has failed after 400, while the
    // picture is held back until 1500. The dialog must still be busy with the picture.
    spin(900);
    EXPECT_TRUE(dialog.busy());
    EXPECT_FALSE(dialog.generateButton()->isEnabled());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Making a 2D preview…"));
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
    EXPECT_FALSE(dialog.image().isNull());
    EXPECT_EQ(aiCount(), 2); // nothing was sent again
}

TEST_F(AiGeneratePatternDialogTest, ABalanceRefusalRepeatsTheBalanceQueryAlone)
{
    ASSERT_TRUE(scriptAi({replyOf({{"error", "Please sign in again."}})}));
    AiGeneratePatternDialog dialog;
    ASSERT_TRUE(waitFor([&] { return dialog.balance() == GenPatternRoutes::DemoBalance; }));
    EXPECT_EQ(aiCount(), 2);
    EXPECT_FALSE(dialog.busy());
    // The last request records picture requests. That it is empty shows the repetition was the
    // balance query and no picture was asked for.
    EXPECT_TRUE(dialog.lastRequest().isEmpty());
}

TEST_F(AiGeneratePatternDialogTest, TheWatchdogAbortsAndALateReplyChangesNothing)
{
    // The limit is static and is set before the dialog is made. At 300 ms it runs out long before
    // the reply, which is delayed by 1200.
    AiGeneratePatternDialog::setWatchdogMs(300);
    AiGeneratePatternDialog dialog;
    ASSERT_TRUE(waitFor([&] { return dialog.balance() >= 0; }));
    ASSERT_TRUE(scriptAi({{{"delay", 1200}}}));
    dialog.descriptionEdit()->setText(QStringLiteral("an owl"));
    dialog.onPreview();
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }, 3000));
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("That took too long — please try again."));
    // Longer than the whole delay of the reply, so that a late answer would have had time to
    // change the picture or the status.
    spin(1500);
    EXPECT_TRUE(dialog.image().isNull());
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("That took too long — please try again."));
}

TEST_F(AiGeneratePatternDialogTest, CroppingAServicePictureSendsItsBytesNext)
{
    AiGeneratePatternDialog dialog;
    dialog.descriptionEdit()->setText(QStringLiteral("a rose"));
    dialog.onPreview();
    ASSERT_TRUE(waitFor([&] { return !dialog.busy() && !dialog.image().isNull(); }));
    ASSERT_FALSE(dialog.imageUrl().isEmpty());
    // Has to be prepared before onCropImage, which does not return until the crop dialog has been
    // closed.
    answerModal([](QWidget* modal) {
        auto* crop = qobject_cast<ImageCropDialog*>(modal);
        ASSERT_TRUE(crop);
        crop->view()->setSelection(QRect(10, 10, 100, 80));
        crop->accept();
    });
    dialog.onCropImage();
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Cropped. Generate, Make 3D or Make Line Art will use this."));
    // The address still names the uncropped picture on the service. If it were kept, the next
    // change would be applied to the wrong picture, so the cropped bytes are sent instead.
    EXPECT_TRUE(dialog.imageUrl().isEmpty());
    dialog.changeEdit()->setText(QStringLiteral("add a border"));
    dialog.onRefine();
    EXPECT_FALSE(dialog.lastRequest().contains("image_url"));
    EXPECT_EQ(dialog.lastRequest().value("image_b64").toString(), dialog.imageB64());
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
    // The changed picture came from the service, so it has an address again.
    EXPECT_FALSE(dialog.imageUrl().isEmpty());
}

TEST_F(AiGeneratePatternDialogTest, MissingCreditsOfferThePurchasePageOnlyOverHttps)
{
    struct Case {
        const char* buyUrl;
        bool offered;
    };
    // A plain http address is not offered even when it points at the local machine.
    const Case cases[] = {{"http://127.0.0.1:9/ai-credits", false}, {"https://shop.example.test/credits", true}};
    for (const Case& c : cases) {
        AiGeneratePatternDialog dialog;
        ASSERT_TRUE(waitFor([&] { return dialog.balance() >= 0; }));
        ASSERT_TRUE(scriptAi({replyOf({{"code", "insufficient_tokens"}, {"error", "You need 1 credit."},
                                       {"buy_url", c.buyUrl}})}));
        bool hadButton = false;
        QString text;
        // The lambda writes to locals of this turn. That holds because the wait below does not end
        // normally until the text has been filled in.
        answerModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            // Read before the box is rejected, as the box may not outlive its closing.
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                hadButton = hadButton || button->text() == QStringLiteral("Get Credits…");
            box->reject();
        });
        dialog.descriptionEdit()->setText(QStringLiteral("an owl"));
        dialog.onPreview();
        // Both conditions are needed: the dialog may stop being busy before the message box has
        // been answered, and the text shows that it was.
        ASSERT_TRUE(waitFor([&] { return !dialog.busy() && !text.isEmpty(); }));
        EXPECT_EQ(text, QStringLiteral("You need 1 credit."));
        EXPECT_EQ(hadButton, c.offered) << c.buyUrl;
        EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("You're out of AI credits."));
    }
}

TEST_F(AiGeneratePatternDialogTest, AnInsecureEndpointGetsNothing)
{
    // Replaces the address set by the fixture, and does so before the dialog is made, because
    // construction already starts a balance query.
    TykSettings().setValue(QLatin1String(AiRelief::EndpointKey), QStringLiteral("http://ai.example.test/genpattern_stl.php"));
    const int auths = authCount();
    // Begins before the dialog exists, so that lines logged while it is being built are captured
    // too.
    LogCapture log;
    AiGeneratePatternDialog dialog;
    dialog.descriptionEdit()->setText(QStringLiteral("an owl"));
    dialog.onPreview();
    spin(200);
    EXPECT_FALSE(dialog.busy());
    EXPECT_EQ(dialog.statusLabel()->text(), AiRelief::NotSecure);
    EXPECT_EQ(aiCount(), 0);
    EXPECT_EQ(authCount(), auths); // not even a token was fetched
    EXPECT_TRUE(log.contains(QStringLiteral("refusing to send credentials to host ai.example.test")));
    // The log may name the host but not the rest of the address; "genpattern" occurs in the path
    // alone.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QLatin1String("genpattern"))) << qPrintable(line);
}

TEST_F(AiGeneratePatternDialogTest, ImportedPicturesAreCroppedAndClosingAsks)
{
    QTemporaryDir dir;
    QImage photo(800, 400, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(path));
    AiGeneratePatternDialog dialog;
    // A file that cannot be read ends with the status text. No answer is prepared here, so a crop
    // window would block the test.
    dialog.importImageFile(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("Could not read that image."));

    // Accepting the crop dialog untouched keeps the whole picture, which is why the size is still
    // 800 x 400 afterwards.
    answerModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    dialog.importImageFile(path);
    EXPECT_EQ(dialog.image().size(), QSize(800, 400));
    EXPECT_TRUE(dialog.imageUrl().isEmpty());
    EXPECT_TRUE(dialog.make3dButton()->isEnabled());

    // Closing with a picture asks; No keeps the dialog.
    dialog.show();
    answerModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        box->button(QMessageBox::No)->click();
    });
    // The question blocks inside this call until the timer clicks No. The dialog was shown
    // beforehand because its visibility is what proves that it stayed open.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    // Going on with the picture closes the dialog without a question; none is answered here, so a
    // message box would block the test.
    dialog.onLineArt();
    EXPECT_EQ(dialog.model(), QStringLiteral("lineart"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
