// The store item panel against the stand-in: where it sits, what it shows
// of a record, a pattern downloaded while it loads, a project downloaded,
// checked and opened, and a panel closed while its requests still wait.
#include "DownloadFixture.h"
#include "TestZip.h"

#include "core/TykSettings.h"
#include "library/dialogs/LibraryPrompts.h"
#include "patterns/Pattern.h"
#include "views/PatternWin.h"
#include "web/dialogs/LibraryStoreAdapter.h"
#include "web/dialogs/PatternQuorrel.h"
#include "web/dialogs/StoreItems.h"
#include "widgets/ProjectOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTest>

#include <vector>

namespace {

using D = DownloadManager;

// The save-to-library dialog, answered without showing it.
class PanelSave : public LibraryPrompts {
public:
    // The name is noted before the answer is decided, so a refused save still shows up in asked.
    // With accept left at false, each call answers as a cancelled dialog would, and a null item is
    // refused even when accept is true.
    bool saveToLibrary(CollectionItem* item, const QString& name) override
    {
        asked << name;
        return accept && item;
    }
    bool accept = false;
    QStringList asked;
};

// Records the addresses the desktop's browser is asked to open.
class PanelBrowser : public QObject {
    Q_OBJECT
public:
    PanelBrowser()
    {
        // Handlers are registered per scheme and called by slot name, which is why open has to be
        // a slot and the class needs Q_OBJECT. With file in the list, a local address would be
        // recorded here too instead of reaching the desktop.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~PanelBrowser() override
    {
        // The registrations are global to the process. Taking them back here lets each pass of a
        // loop register a fresh recorder with an empty list.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Produces the bytes of a real pattern file by letting Pattern save itself to a temporary path and
// reading the result back. A failed save gives an empty array. The path is fixed, so two calls
// must not overlap.
QByteArray panelPatternBytes(const QString& name)
{
    std::vector<float> heights(32 * 24);
    // The heights repeat a ramp every 32 values: index 31 gives 31 * 8 = 248 and index 32 starts
    // again at 0, so the relief is not flat.
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(i % 32) * 8;
    const QString path = QDir::temp().filePath(QStringLiteral("store-panel.ptn"));
    if (!Pattern(name, 32, 24, heights.data(), 255, 0, 0, 0, 0).save(path))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // remove() closes the open file before deleting it, so no separate close is needed.
    file.remove();
    return bytes;
}

QJsonObject panelStoreItem(int id, const char* kind, const char* title, const QByteArray& detail,
                      const QString& link = QString())
{
    QJsonObject item{{"id", id},
                     {"kind", kind},
                     {"title", title},
                     {"price", 4.5},
                     {"description", "<p>Carved <b>deep</b>.</p><img src=\"http://example.com/x.png\">"},
                     {"detail", QString::fromLatin1(detail.toBase64())}};
    // A null link, the default, leaves the key out of the record. An empty link made with
    // fromLatin1("") is not null, so it is sent as an empty string; the link test depends on that
    // difference.
    if (!link.isNull())
        item.insert("link", link);
    return item;
}

// Gives each test a visible parent window, an answered save dialog, a recording project opener and
// a catalogue of four items. The dialog and the opener are installed through static setters and
// live in this object, so whatever SetUp installs TearDown has to take back before the members go.
class StorePanel : public DownloadTest {
protected:
    void SetUp() override
    {
        // The base class is set up first here and torn down last below, so everything this fixture
        // installs lives within the base's span.
        DownloadTest::SetUp();
        LibraryPrompts::setInstance(&save);
        D::setProjectOpener([this] { return &opener; });
        // Projects left by an earlier run would otherwise still be found here; the folder is
        // removed and made again so that it starts empty.
        QDir(TykSettings::projectsDir()).removeRecursively();
        QDir().mkpath(TykSettings::projectsDir());
        PatternQuorrel::setTimeoutOverride(5);
        anchor.setGeometry(100, 120, 800, 600);
        anchor.show();
        // The pictures differ in shape so that scaling can be told from stretching: 2001 has one
        // of 60 x 30, the others are square, and 2002 has none.
        catalogue({panelStoreItem(1001, "Pattern", "Oak leaf", png(40, 40, Qt::green)),
                   panelStoreItem(2001, "Project", "Birdhouse", png(60, 30, Qt::red)),
                   panelStoreItem(2002, "Project", "Bare box", QByteArray()),
                   panelStoreItem(3001, "Library", "Birds", png(20, 20, Qt::blue))});
        // Only the pattern gets its file here. Tests that install project 2001 serve an archive of
        // their own, good or bad.
        serve("patterns/1001/Oak_leaf.ptn", panelPatternBytes("Oak leaf"));
    }
    void TearDown() override
    {
        for (PatternQuorrel* panel : anchor.findChildren<PatternQuorrel*>())
            delete panel;
        PatternQuorrel::setTimeoutOverride(0);
        D::setProjectOpener({});
        LibraryPrompts::setInstance(nullptr);
        DownloadTest::TearDown();
    }
    // Writes the catalogue as a whole: a test that calls this again serves only the items it
    // passes, without the four from SetUp.
    void catalogue(const QJsonArray& items)
    {
        serve("store/catalogue.json", QJsonDocument(QJsonObject{{"items", items}}).toJson());
    }

    // Needs a live panel whose label still carries this object name, since the result of findChild
    // is dereferenced directly. The two button helpers below depend on object names in the same
    // way.
    static QString title(PatternQuorrel* panel)
    {
        return panel->findChild<QLabel*>("titleLabel")->text();
    }
    static QPushButton* install(PatternQuorrel* panel)
    {
        return panel->findChild<QPushButton*>("installPushButton");
    }
    static QPushButton* purchase(PatternQuorrel* panel)
    {
        return panel->findChild<QPushButton*>("purchasePushButton");
    }
    // Waits until the panel is gone: it goes by a deferred delete, which a
    // plain turn of the event loop at this level does not run.
    static bool gone(const QPointer<PatternQuorrel>& panel, int timeoutMs = 10000)
    {
        // The reference to a QPointer matters: it turns null when the panel is destroyed, which a
        // raw pointer would not show. The deferred deletions are delivered on each check, for all
        // objects, as the receiver is null.
        return waitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return panel.isNull();
            },
            timeoutMs);
    }
    // Waits until the record was handled (the title is no longer "Loading…").
    static bool loaded(PatternQuorrel* panel)
    {
        // A record that failed ends the wait as well, because the title then reads "Unavailable";
        // callers compare the title to tell the outcomes apart. The panel must stay alive during
        // the wait, as the lambda holds a plain pointer.
        return waitFor([panel] { return title(panel) != QStringLiteral("Loading…"); });
    }

    // Members are destroyed in reverse order, so anchor outlives save and opener. A panel still
    // attached to it would outlive them too, which the loop in TearDown prevents.
    QWidget anchor;
    PanelSave save;
    RecordingOpener opener;
};

TEST_F(StorePanel, SitsCentredOverItsAnchor)
{
    // Nothing waits between this line and the checks, so they see the panel as the constructor
    // left it: already visible, but with the record still to come and both buttons off.
    auto* panel = new PatternQuorrel("2001", new ::Project(), &anchor);
    panel->setOwnsItem(true);
    const QPoint centre = anchor.mapToGlobal(QPoint(anchor.width() / 2, anchor.height() / 2));
    EXPECT_EQ(panel->size(), QSize(610, 470));
    // Half of 610 x 470 is 305 x 235. With the anchor at (100, 120) and 800 x 600 in size, the
    // centre is (500, 420) and the panel's corner (195, 185).
    EXPECT_EQ(panel->geometry().topLeft(), centre - QPoint(305, 235));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(title(panel), "Loading…");
    EXPECT_FALSE(install(panel)->isEnabled());
    EXPECT_FALSE(purchase(panel)->isEnabled());
    EXPECT_FALSE(panel->findChild<QLabel*>("logoLabel")->pixmap().isNull());
}

TEST_F(StorePanel, APatternByAddressDownloadsThenShowsItsRelief)
{
    // The download waits, so that the panel is seen while it runs.
    ASSERT_TRUE(script("/api.php/Patterns/download/id/1001", {QJsonObject{{"status", 0}, {"delay", 400}}}));
    // A QPointer, because the timer below looks at the panel from inside other event loops and
    // must notice if it has gone.
    QPointer<PatternQuorrel> panel(new PatternQuorrel("1001", PatternQuorrel::downloadUrl(1001), &anchor));
    EXPECT_EQ(panel->kind(), PatternQuorrel::Pattern);
    // The download blocks in its own event loop: a timer looks at the button
    // meanwhile, as the user would.
    QStringList seen;
    QTimer look;
    // At one look every 50 ms, the 400 ms delay leaves room for about eight readings of the
    // button.
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (panel)
            seen << install(panel)->text() + (install(panel)->isEnabled() ? " on" : " off");
    });
    look.start();
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); }));
    look.stop();
    // Text and state were joined in one reading, so this shows that the button was off at the
    // moment it read "Downloading…", not just at some other time.
    EXPECT_TRUE(seen.contains("Downloading… off")) << qPrintable(seen.join(", "));
    EXPECT_EQ(install(panel)->text(), "Install");
    EXPECT_EQ(title(panel), "Oak leaf");
    auto* view = panel->findChild<PatternWin*>("PatternTool");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pattern().name, "Oak leaf");
    ASSERT_NE(panel->item(), nullptr);
    // Accepted: saved, and Install stays disabled.
    save.accept = true;
    QTest::mouseClick(install(panel), Qt::LeftButton);
    // The click is handled before mouseClick returns, so the dialog's record can be checked
    // without waiting.
    EXPECT_EQ(save.asked, QStringList({"Oak leaf"}));
    EXPECT_FALSE(install(panel)->isEnabled());
    EXPECT_TRUE(panel);
}

TEST_F(StorePanel, AFailedPatternDownloadOffersARetry)
{
    ASSERT_TRUE(script("/api.php/Patterns/download/id/1001", {QJsonObject{{"status", 500}}}));
    auto* panel = new PatternQuorrel("1001", PatternQuorrel::downloadUrl(1001), &anchor);
    // The button is enabled after a failure as well as after a success, so the text has to tell
    // which of the two happened.
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); }));
    EXPECT_EQ(install(panel)->text(), "Retry Download");
    EXPECT_EQ(install(panel)->toolTip(), "The pattern could not be downloaded.");
    // The retry asks for the record and the pattern again, and now has it.
    QTest::mouseClick(install(panel), Qt::LeftButton);
    // Being enabled is not enough to wait for here, since a second failure would enable the button
    // too; only the text "Install" means the pattern arrived.
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled() && install(panel)->text() == "Install"; }));
    EXPECT_EQ(service.count("/api.php/Patterns/download/id/1001"), 2);
    EXPECT_TRUE(install(panel)->toolTip().isEmpty());
}

TEST_F(StorePanel, CancellingTheSaveKeepsInstallDisabled)
{
    // The pattern is fetched beforehand and handed over as an object, so this panel has only its
    // record to load. The static_cast checks nothing: it relies on 1001 being a pattern.
    auto* pattern = static_cast<::Pattern*>(PatternQuorrel::downloadItem(PatternQuorrel::downloadUrl(1001)));
    ASSERT_NE(pattern, nullptr);
    auto* panel = new PatternQuorrel("1001", pattern, &anchor);
    panel->setOwnsItem(true);
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); }));
    QTest::mouseClick(install(panel), Qt::LeftButton);
    // accept is still false, so the dialog was asked once and refused. Install is off afterwards
    // just as it is after an accepted save, so its state does not tell the two apart.
    EXPECT_EQ(save.asked.size(), 1);
    EXPECT_FALSE(install(panel)->isEnabled());
}

TEST_F(StorePanel, ClosingWhileTheRecordLoadsSendsNothingMore)
{
    bool closedWhileLoading = false;
    ASSERT_TRUE(script("/api.php/Store/id/2002", {QJsonObject{{"status", 0}, {"delay", 500}}}));
    QPointer<PatternQuorrel> panel(new PatternQuorrel("2002", new ::Project(), &anchor));
    panel->setOwnsItem(true);
    // The record is on its way when the user closes the panel: the click
    // comes while the request waits in its own event loop.
    MessageWatcher messages;
    // 250 ms is halfway through the 500 ms for which the reply is held back, so the click lands
    // while the request is open. The panel is the timer's context: had it gone earlier, the timer
    // would not fire and closedWhileLoading would stay false.
    QTimer::singleShot(250, panel, [&] {
        closedWhileLoading = panel && title(panel) == QStringLiteral("Loading…");
        QTest::mouseClick(panel->findChild<QPushButton*>("closePushButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(gone(panel));
    EXPECT_TRUE(closedWhileLoading);
    EXPECT_EQ(service.count("/api.php/Store/id/2002"), 1);
    // Outlasts the rest of the 500 ms delay, so a late reply would have had time to cause a second
    // request or a message before the counts are read.
    spin(900);
    // The record of "Bare box" has no picture; an open panel would look it up.
    EXPECT_EQ(service.count("/api.php/Patterns/checksum/price/keywords/description/detail/thumbnail/title/id/2002"), 0);
    EXPECT_TRUE(messages.titles.isEmpty());
}

TEST_F(StorePanel, ABadRecordShowsUnavailable)
{
    // A record can be useless in three ways: an error status with a readable body, a reply that
    // breaks off, and a status of 200 whose body has a price but no title. Each must leave the
    // same text and both buttons off.
    const struct {
        QJsonObject reply;
        const char* label;
    } cases[] = {
        {QJsonObject{{"status", 429}, {"body", QJsonObject{{"error", "slow down"}}}}, "429"},
        {QJsonObject{{"status", 0}, {"cutShort", true}}, "cut short"},
        {QJsonObject{{"status", 200}, {"body", QJsonObject{{"price", 3}}}}, "no title"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(script("/api.php/Store/id/2001", {c.reply})) << c.label;
        auto* panel = new PatternQuorrel("2001", new ::Project(), &anchor);
        panel->setOwnsItem(true);
        ASSERT_TRUE(loaded(panel)) << c.label;
        EXPECT_EQ(title(panel), "Unavailable") << c.label;
        EXPECT_EQ(panel->findChild<QTextBrowser*>("descriptionBrowser")->toPlainText(),
                  "This item could not be loaded. Please try again later.")
            << c.label;
        EXPECT_FALSE(install(panel)->isEnabled()) << c.label;
        EXPECT_FALSE(purchase(panel)->isEnabled()) << c.label;
        // Deleted before the next pass, so that the reply scripted for a case is taken by that
        // case's panel and no other.
        delete panel;
    }
}

TEST_F(StorePanel, AProjectShowsItsRecordAsPlainTextAndItsPicture)
{
    // The pointer is kept for reading the thumbnail later. The panel owns the project from the
    // next lines on, so it may be used only while the panel is open.
    auto* project = new ::Project();
    auto* panel = new PatternQuorrel("2001", project, &anchor);
    panel->setOwnsItem(true);
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); }));
    EXPECT_EQ(title(panel), "Birdhouse");
    // The number 4.5 is shown as it stands in the record, without being padded to two decimals.
    EXPECT_EQ(panel->findChild<QLabel*>("priceLabel")->text(), "$4.5");
    // With plain text, tags in a title sent by the server would appear as letters and not be
    // interpreted.
    EXPECT_EQ(panel->findChild<QLabel*>("titleLabel")->textFormat(), Qt::PlainText);
    auto* description = panel->findChild<QTextBrowser*>("descriptionBrowser");
    // Shown as rich text, the picture it names never fetched.
    EXPECT_TRUE(description->toPlainText().startsWith("Carved deep.")) << qPrintable(description->toPlainText());
    // With both off, a click on a link in the description neither moves this view to another page
    // nor reaches the desktop's browser.
    EXPECT_FALSE(description->openLinks());
    EXPECT_FALSE(description->openExternalLinks());
    // The stand-in's own page, on this computer: the browser may go there.
    EXPECT_TRUE(purchase(panel)->isEnabled());
    // The 60 x 30 picture fitted into 300 x 300, kept as the item's thumbnail.
    EXPECT_EQ(panel->findChild<QLabel*>("pictureLabel")->pixmap().size(), QSize(300, 150));
    // The item keeps the picture at its own size. Only the label's copy is enlarged, by 300 / 60 =
    // 5, which turns the height of 30 into 150.
    EXPECT_EQ(project->thumbnail.size(), QSize(60, 30));
    // This record brought its picture along, so the extra lookup must not be made.
    EXPECT_EQ(service.count("/api.php/Patterns/checksum/price/keywords/description/detail/thumbnail/title/id/2001"), 0);
}

TEST_F(StorePanel, AnEmptyDetailMakesOneLookupForThePicture)
{
    // The record has no picture; the lookup of the same id has one.
    catalogue({panelStoreItem(2002, "Project", "Bare box", QByteArray())});
    const QString lookup = "/api.php/Patterns/checksum/price/keywords/description/detail/thumbnail/title/id/2002";
    const QByteArray picture = png(50, 50, Qt::yellow);
    ASSERT_TRUE(script(lookup, {QJsonObject{
                                   {"status", 200},
                                   {"body", QJsonObject{{"search", QJsonArray{QJsonObject{
                                                                       {"id", 2002},
                                                                       {"title", "Bare box"},
                                                                       {"detail", QString::fromLatin1(picture.toBase64())}}}}}}}}));
    auto* panel = new PatternQuorrel("2002", new ::Project(), &anchor);
    panel->setOwnsItem(true);
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); }));
    EXPECT_EQ(service.count(lookup), 1);
    const QPixmap shown = panel->findChild<QLabel*>("pictureLabel")->pixmap();
    // Asserted, because the pixel read below needs an image larger than 150 x 150. A square
    // picture of 50 x 50 fills the whole 300 x 300, so its middle has the colour of the looked-up
    // picture.
    ASSERT_EQ(shown.size(), QSize(300, 300));
    EXPECT_EQ(QColor(shown.toImage().pixel(150, 150)), QColor(Qt::yellow));
}

TEST_F(StorePanel, AProjectInstallsOpensAndCloses)
{
    serve("patterns/2001/Birdhouse.zip", TestZip::bytes({{"Birdhouse.tvn", "board"}}));
    QPointer<PatternQuorrel> panel(new PatternQuorrel("2001", new ::Project(), &anchor));
    panel->setOwnsItem(true);
    // The spy keeps what it recorded after its sender is destroyed, so the signal can still be
    // examined once the panel has gone.
    QSignalSpy installed(panel.data(), &PatternQuorrel::installed);
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); }));
    QTest::mouseClick(install(panel), Qt::LeftButton);
    // Off as soon as the click returns, while the panel still exists, so a second click cannot
    // start the same download again.
    EXPECT_FALSE(install(panel)->isEnabled());
    ASSERT_TRUE(gone(panel));
    ASSERT_EQ(installed.size(), 1);
    // The signal names the downloaded archive and the item's id, whereas the opener receives the
    // file unpacked from it.
    EXPECT_EQ(installed[0][0].toString(), "Birdhouse.zip");
    EXPECT_EQ(installed[0][1].toString(), "2001");
    EXPECT_EQ(opener.opened, QStringList({"Birdhouse.tvn"}));
}

TEST_F(StorePanel, ABadProjectArchiveReportsDownloadFailed)
{
    // Both cases show the user the same failure and differ in what stays on disk. The first does
    // not begin with PK and its file is not kept. The second has the zip signature PK 03 04
    // followed by 60 letters, so it passes for an archive until it is unpacked.
    const struct {
        QByteArray bytes;
        bool keptFile; // a zip archive that does not unpack stays for a later look
        const char* label;
    } cases[] = {
        {"this is no archive", false, "not PK"},
        {QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x'), true, "damaged zip"},
    };
    for (const auto& c : cases) {
        // The folder is emptied for each case, so the check for Birdhouse.zip at the end can only
        // see a file this case stored.
        QDir(manager()->path(D::Project)).removeRecursively();
        QDir().mkpath(manager()->path(D::Project));
        serve("patterns/2001/Birdhouse.zip", c.bytes);
        MessageWatcher messages;
        QPointer<PatternQuorrel> panel(new PatternQuorrel("2001", new ::Project(), &anchor));
        panel->setOwnsItem(true);
        QSignalSpy installed(panel.data(), &PatternQuorrel::installed);
        ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); })) << c.label;
        QTest::mouseClick(install(panel), Qt::LeftButton);
        // The message is awaited before the button, since Install was also enabled before the
        // click and would not by itself show that the download had ended.
        ASSERT_TRUE(waitFor([&] { return !messages.titles.isEmpty(); })) << c.label;
        EXPECT_EQ(messages.titles, QStringList({"Download failed"})) << c.label;
        EXPECT_EQ(messages.texts, QStringList({"This project could not be downloaded. Please try again later."}))
            << c.label;
        ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); })) << c.label;
        EXPECT_TRUE(installed.isEmpty()) << c.label;
        EXPECT_EQ(QFile::exists(manager()->path(D::Project, "Birdhouse.zip")), c.keptFile) << c.label;
        EXPECT_TRUE(opener.opened.isEmpty()) << c.label;
        delete panel;
    }
}

TEST_F(StorePanel, CancellingTheDownloadLetsInstallStartAnother)
{
    serve("patterns/2001/Birdhouse.zip", TestZip::bytes({{"Birdhouse.tvn", "board"}}));
    const QString download = "/api.php/Patterns/download/id/2001";
    // Holds the first download open for three seconds, long enough to cancel it. Only one reply is
    // scripted, so the second attempt gets the archive served above.
    ASSERT_TRUE(script(download, {QJsonObject{{"status", 0}, {"delay", 3000}}}));
    QPointer<PatternQuorrel> panel(new PatternQuorrel("2001", new ::Project(), &anchor));
    panel->setOwnsItem(true);
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); }));
    QTest::mouseClick(install(panel), Qt::LeftButton);
    auto* progress = panel->findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), "Mallowyard");
    EXPECT_EQ(progress->labelText(), "Downloading…");
    // Waits for the request to be counted, so that Cancel meets a download under way and not one
    // still to be sent.
    ASSERT_TRUE(waitFor([&] { return service.count(download) == 1; }));
    // The dialog's cancel button is its only push button, so it can be found by type without a
    // name.
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Checked without waiting: Cancel has to give Install back within the click itself.
    EXPECT_TRUE(install(panel)->isEnabled());
    QTest::mouseClick(install(panel), Qt::LeftButton);
    ASSERT_TRUE(gone(panel, 15000));
    EXPECT_EQ(service.count(download), 2);
    EXPECT_EQ(opener.opened, QStringList({"Birdhouse.tvn"}));
}

TEST_F(StorePanel, ACollectionNeverOffersInstall)
{
    auto* collection = new ::Library();
    collection->thumbnail = QImage(20, 20, QImage::Format_RGB32);
    // A QImage made from a size and a format starts with undefined pixels, so it has to be filled.
    // The record's picture is blue and 20 x 20 as well, and either one scales to 300 x 300.
    collection->thumbnail.fill(Qt::blue);
    auto* panel = new PatternQuorrel("3001", collection, &anchor);
    panel->setOwnsItem(true);
    EXPECT_EQ(panel->kind(), PatternQuorrel::Library);
    // The other tests wait for Install to be enabled; for a collection that never comes, so the
    // title is watched instead.
    ASSERT_TRUE(loaded(panel));
    EXPECT_EQ(title(panel), "Birds");
    // isHidden is true for a button that was hidden itself, whether or not the windows above it
    // are showing.
    EXPECT_TRUE(install(panel)->isHidden());
    EXPECT_TRUE(purchase(panel)->isEnabled());
    EXPECT_EQ(panel->findChild<QLabel*>("pictureLabel")->pixmap().size(), QSize(300, 300));
}

TEST_F(StorePanel, OnlySafeStoreLinksOpen)
{
    // In these cases https passes for an outside host, plain http only for the loopback address,
    // and file, javascript and an empty link are refused.
    const struct {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://store.example.com/item/7", true},
        {"http://127.0.0.1:8080/store/item/7", true},
        {"http://store.example.com/item/7", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The rule is checked by itself first, then through a panel whose record carries the same
        // link, so a failure shows whether the rule or its use went wrong.
        EXPECT_EQ(PatternQuorrel::mayOpenLink(QUrl(QString::fromLatin1(c.link))), c.opens) << c.link;
        catalogue({panelStoreItem(2001, "Project", "Birdhouse", png(8, 8, Qt::red), QString::fromLatin1(c.link))});
        PanelBrowser browser;
        auto* panel = new PatternQuorrel("2001", new ::Project(), &anchor);
        panel->setOwnsItem(true);
        ASSERT_TRUE(loaded(panel)) << c.link;
        EXPECT_EQ(purchase(panel)->isEnabled(), c.opens) << c.link;
        // Clicked even when disabled, as a stray signal would.
        panel->on_purchasePushButton_clicked();
        // The slot is called directly, so a disabled button does not stand in its way; it has to
        // apply the link rule itself.
        EXPECT_EQ(browser.opened.size(), c.opens ? 1 : 0) << c.link;
        // Off in each case by now: a refused link never enabled it, and an accepted one was used
        // up by the click.
        EXPECT_FALSE(purchase(panel)->isEnabled()) << c.link;
        delete panel;
    }
}

TEST_F(StorePanel, TheLibraryBrowserHandsItsItemToThePanel)
{
    LibraryStoreAdapter store;
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    window.show();
    CollectionItem* item = store.downloadItem(PatternQuorrel::downloadUrl(1001));
    ASSERT_NE(item, nullptr);
    // Unlike the tests that build a panel around an item themselves, this one never calls
    // setOwnsItem. The item belongs to the panel after this call and must not be deleted here.
    store.showStoreItem("1001", item, &window);
    auto* panel = window.findChild<PatternQuorrel*>();
    ASSERT_NE(panel, nullptr);
    // The same address, so the downloaded item was handed on and not copied.
    EXPECT_EQ(panel->item(), item);
    ASSERT_TRUE(waitFor([&] { return install(panel)->isEnabled(); }));
    // Closing the panel releases the item (the address sanitizer checks).
    QPointer<PatternQuorrel> guard(panel);
    QTest::mouseClick(panel->findChild<QPushButton*>("closePushButton"), Qt::LeftButton);
    EXPECT_TRUE(gone(guard));
}

} // namespace

#include "StorePanelTest.moc"
