// Managing templates from the picker: removal, import, export, publishing
// from memory, the context menu, the preview's zoom and pan, and slugs.
#include "PickerFixture.h"
#include "ScriptedPrompts.h"

#include "templates/TemplateSlug.h"
#include "templates/dialogs/TemplatePublishHook.h"

#include "board/Board.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using namespace PickerFixture;

namespace {


// Runs the picker's management actions against real files in the user folder, with scripted
// answers in place of boxes and file dialogs. A test installs templates, opens the dialog, gives
// the answer and then calls the slot by name; it checks the prompts recorded, the files on disk
// and the template now chosen. The answer has to be set before the slot runs, because the slot
// asks during the call. The folder is emptied before and after each fixture test, so none sees
// another's templates. Publishing goes to a fake hook that keeps what it is sent.
class PickerManage : public ::testing::Test {
protected:
    // Deletes the whole user folder, which is why these tests need a HOME of their own.
    void SetUp() override { QDir(TemplateCatalog::userDir()).removeRecursively(); }
    void TearDown() override { QDir(TemplateCatalog::userDir()).removeRecursively(); }
    ScriptedPrompts prompts;
};

TEST_F(PickerManage, RemoveAsksAndKeepsTheRowPlace)
{
    // Rows 0 to 2 are the templates and row 3 is the store tile. Alpha and Beta have files on
    // disk, Shipped has none.
    QList<TemplateInfo> list{installed("Alpha", "Sign"), installed("Beta", "Sign"), info("Shipped", "Sign")};
    TemplatePickerDialog d(nullptr, QString(), list, Draft);
    Parts p = parts(d);
    // Starts with whichever push button is found first, so the pointer isn't null before the loop
    // picks the right one by its text.
    auto* remove = d.findChild<QPushButton*>();
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Remove…"))
            remove = b;

    // Not removable (no files): the information box only.
    p.list->setCurrentRow(2);
    EXPECT_FALSE(remove->isEnabled());
    // Calling the slot by name gets past the disabled button, so the slot's own check is tested
    // too. A name that no longer matches would show only through the expectations that follow.
    QMetaObject::invokeMethod(&d, "removePressed");
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked.last().text, "\"Shipped\" cannot be removed.");

    // Cancel keeps everything.
    p.list->setCurrentRow(1);
    // The answer is the index of a button: 0 is Yes and 1 is Cancel, as the recorded buttons show.
    prompts.answer(1);
    QMetaObject::invokeMethod(&d, "removePressed");
    EXPECT_EQ(prompts.asked.last().buttons, QStringList({"Yes", "Cancel"}));
    EXPECT_TRUE(QFile::exists(list[1].projectPath));
    EXPECT_FALSE(d.catalogueChanged);

    // Yes: the files go, and the next tile at that row (the shipped one) is current.
    prompts.answer(0);
    QMetaObject::invokeMethod(&d, "removePressed");
    EXPECT_FALSE(QFile::exists(list[1].projectPath));
    EXPECT_FALSE(QFile::exists(list[1].manifestPath));
    EXPECT_FALSE(QFile::exists(list[1].thumbPath));
    EXPECT_TRUE(d.catalogueChanged);
    // Fetched again, so that no pointer from before the removal is used. The three items left are
    // Alpha, Shipped and the store tile.
    p = parts(d);
    EXPECT_EQ(p.list->count(), 3);
    EXPECT_EQ(d.chosen().name, "Shipped");
}

TEST_F(PickerManage, RemovingTheLastOfSeveralLandsOnTheStoreTile)
{
    QList<TemplateInfo> list{info("Shipped", "Sign"), installed("Beta", "Sign")};
    TemplatePickerDialog d(nullptr, QString(), list, Draft);
    parts(d).list->setCurrentRow(1);
    prompts.answer(0);
    QMetaObject::invokeMethod(&d, "removePressed");
    Parts p = parts(d);
    // The row number is kept, not the nearest template: with Beta gone, row 1 is the store tile,
    // so nothing is chosen and Create is off.
    EXPECT_EQ(p.list->currentRow(), 1);
    EXPECT_TRUE(d.chosen().name.isEmpty());
    EXPECT_FALSE(p.create->isEnabled());
}

TEST_F(PickerManage, RemovingTheOnlyTemplateRejects)
{
    // The only template is current as soon as the dialog opens, so no row has to be set before
    // removing it.
    TemplatePickerDialog d(nullptr, QString(), {installed("Alpha", "Sign")}, Draft);
    QSignalSpy rejected(&d, &QDialog::rejected);
    prompts.answer(0);
    QMetaObject::invokeMethod(&d, "removePressed");
    // Removing the last template closes the picker, although one opened with an empty list stays
    // usable for the store tile.
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(PickerManage, ImportSelectsTheNewTileAndAFailureChangesNothing)
{
    QTemporaryDir outside;
    const QString good = outside.filePath(QStringLiteral("cabin.tvt"));
    TemplateInfo t = info("Cabin", "Rustic", 10, 6);
    auto board = TemplateFixtures::plank(128, 10, 6);
    QString error;
    ASSERT_TRUE(TemplateCatalog::writeFile(good, t, {}, board.get(), error)) << error.toStdString();
    const QString bad = outside.filePath(QStringLiteral("broken.tvt"));
    // Has a few readable bytes but no template after them, so the import has to fail while
    // reading, not for want of a file.
    ASSERT_TRUE(TemplateFixtures::write(bad, "TYKT and then nothing"));

    TemplatePickerDialog d(nullptr, QString(), {info("Shipped", "Sign")}, Draft);
    prompts.answer(bad);
    QMetaObject::invokeMethod(&d, "addPressed");
    // The first prompt is the file dialog, the second the box with the error; both carry the same
    // title.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].title, "Add Template");
    EXPECT_EQ(prompts.asked[1].title, "Add Template");
    EXPECT_FALSE(prompts.asked[1].text.isEmpty());
    EXPECT_FALSE(d.catalogueChanged);
    // Still Shipped and the store tile.
    EXPECT_EQ(parts(d).list->count(), 2);

    prompts.answer(good);
    QMetaObject::invokeMethod(&d, "addPressed");
    EXPECT_TRUE(d.catalogueChanged);
    EXPECT_EQ(d.chosen().name, "Cabin");
    // The import makes a copy in the user folder; the chosen entry points there and not at the
    // file in the temporary folder.
    EXPECT_TRUE(d.chosen().packedPath.startsWith(TemplateCatalog::userDir()));
    EXPECT_DOUBLE_EQ(parts(d).width->value(), 10);
}

TEST_F(PickerManage, ExportSuggestsTheSlugAndReportsWhereItWent)
{
    TemplatePickerDialog d(nullptr, QString(), {installed("Wall  Plaques!", "Sign")}, Draft);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("mine.tvt"));
    prompts.answer(target);
    QMetaObject::invokeMethod(&d, "exportPressed");
    // One answer serves the file dialog; the second prompt is the report of where the file went.
    ASSERT_EQ(prompts.asked.size(), 2);
    // The suggested name is the slug: the double space becomes one hyphen and the exclamation mark
    // goes.
    EXPECT_TRUE(prompts.asked[0].text.endsWith("/wall-plaques.tvt")) << prompts.asked[0].text.toStdString();
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("\"Wall  Plaques!\" was written to\n%1").arg(target));
    EXPECT_TRUE(TemplateCatalog::isTemplateFile(target));
}

TEST(TemplateSlug, Names)
{
    // Letters become lower case, and a run of other characters becomes one hyphen, with none left
    // at the ends. The accented letter counts as such a character, so "Café  Sign!" gives
    // "caf-sign". When nothing is left the slug is "template".
    const std::pair<const char*, const char*> cases[] = {
        {"  Café  Sign! ", "caf-sign"}, {"!!!", "template"},      {"Wall  Plaques", "wall-plaques"},
        {"", "template"},               {"--Oak--Leaf--", "oak-leaf"}, {"House No. 12", "house-no-12"}};
    for (const auto& [name, slug] : cases)
        EXPECT_EQ(templateSlug(QString::fromUtf8(name)), QString::fromUtf8(slug)) << name;
}

// Registers itself while it lives and clears the instance when destroyed, so a test that stops
// early at an ASSERT leaves no dangling hook behind. Two at once would replace each other.
class FakePublish : public TemplatePublishHook {
public:
    FakePublish() { setInstance(this); }
    ~FakePublish() override { setInstance(nullptr); }
    void publish(QWidget*, const QByteArray& project, const QImage& picture, const TemplateInfo& t) override
    {
        bytes = project;
        image = picture;
        name = t.name;
        ++calls;
    }
    QByteArray bytes;
    QImage image;
    QString name;
    int calls = 0;
};

TEST_F(PickerManage, PublishSendsThePackedBoardFromMemory)
{
    QTemporaryDir outside;
    // Written straight into the user folder as a packed file, so that the scan below finds it as
    // it would a user's template.
    const QString packed = TemplateCatalog::userDir() + QStringLiteral("/Sign/cabin.tvt");
    QDir().mkpath(QFileInfo(packed).path());
    auto board = TemplateFixtures::plank(128, 10, 6);
    QString error;
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture(64, 48).save(&png, "PNG");
    ASSERT_TRUE(TemplateCatalog::writeFile(packed, info("Cabin", "Sign", 10, 6), png.data(), board.get(), error));
    const QList<TemplateInfo> scanned = TemplateCatalog::scanFolders(QString(), TemplateCatalog::userDir());
    ASSERT_EQ(scanned.size(), 1);
    const TemplateInfo t = scanned.first();
    ASSERT_EQ(t.packedPath, packed);

    // Taken after the temporary folder above was made, so that folder is in both listings. Equal
    // listings at the end show that publishing left no new entry in the temp folder.
    const QStringList before = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    FakePublish hook;
    TemplatePickerDialog d(nullptr, QString(), {t}, Draft);
    QMetaObject::invokeMethod(&d, "publishPressed");
    ASSERT_EQ(hook.calls, 1);
    EXPECT_EQ(hook.bytes.left(4).toHex(' '), "54 59 4b 42");
    std::unique_ptr<Board> back(ProjectFile::fromBytes(hook.bytes, &error));
    ASSERT_TRUE(back) << error.toStdString();
    // The board has 128 units to the inch, so 10 in must come back as 1280 units and 6 in as 768.
    EXPECT_EQ(back->faceWidthUnits(0), 10 * 128);
    EXPECT_EQ(back->faceHeightUnits(0), 6 * 128);
    EXPECT_EQ(hook.image.size(), QSize(64, 48));
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // A template whose project cannot be read: the box, no upload.
    TemplateInfo gone = info("Gone", "Sign");
    gone.projectPath = outside.filePath(QStringLiteral("gone.tvn"));
    TemplatePickerDialog e(nullptr, QString(), {gone}, Draft);
    QMetaObject::invokeMethod(&e, "publishPressed");
    EXPECT_EQ(hook.calls, 1);
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().text, "\"Gone\" could not be packed for upload.");
}

// The entries of the context menu the list opens at the tile's place.
QStringList menuAt(TemplatePickerDialog& d, int row, bool* opened)
{
    QListWidget* list = parts(d).list;
    QStringList entries;
    *opened = false;
    // Queued before the menu is asked for, because the open menu may hold up the emit below; the
    // timer then fires inside the menu's own event loop, reads the entries and closes it.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            *opened = true;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    entries << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
            menu->close();
        }
    });
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // The place is in the list's viewport, so the dialog must be shown and laid out before this is
    // called.
    emit list->customContextMenuRequested(at);
    // When no menu opened, the timer is still pending. It has to run here, while the locals it
    // refers to exist.
    QCoreApplication::processEvents();
    return entries;
}

TEST_F(PickerManage, ContextMenu)
{
    TemplateInfo fence = info("Garden Fence", "Fence");
    // A generated template with no project file: preview, export and publishing are off. Remove
    // stays on, as it has a manifest path, even one that leads nowhere.
    fence.generator = QStringLiteral("fence");
    fence.manifestPath = QStringLiteral("/nowhere/fence.json");
    FakePublish hook;
    TemplatePickerDialog d(nullptr, QString(), {installed("Alpha", "Sign"), fence}, Draft);
    d.resize(820, 600);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    bool opened = false;
    EXPECT_EQ(menuAt(d, 0, &opened), QStringList({"Create from This Template", "Preview…", "Export…",
                                                  "Publish to Mallowyard…", "Remove…"}));
    EXPECT_TRUE(opened);
    EXPECT_EQ(menuAt(d, 1, &opened), QStringList({"Create from This Template", "Preview… (off)", "Export… (off)",
                                                  "Publish to Mallowyard… (off)", "Remove…"}));
    // Row 2 is the store tile, which has no menu.
    menuAt(d, 2, &opened);
    EXPECT_FALSE(opened);

    // Without a publishing hook there is no publishing.
    TemplatePublishHook::setInstance(nullptr);
    // The entry stays in the menu and is only switched off. The menu is built anew on opening, so
    // the same dialog notices the change.
    EXPECT_TRUE(menuAt(d, 0, &opened).contains("Publish to Mallowyard… (off)"));
}

TEST_F(PickerManage, PreviewZoomsAroundTheCursorAndPans)
{
    TemplatePickerDialog d(nullptr, QString(), {installed("Alpha", "Sign", 12, 8, picture(800, 600))}, Draft);
    d.show();
    QMetaObject::invokeMethod(&d, "previewPressed");
    QDialog* preview = d.previewWindow();
    ASSERT_TRUE(preview);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    EXPECT_EQ(preview->windowTitle(), "Template Preview");
    auto* scroll = preview->findChild<QScrollArea*>();
    QWidget* view = scroll->viewport();
    // A viewport of 400 x 300 fits the 800 x 600 picture at 0.5.
    preview->resize(600, 600);
    // The frame takes room on both sides, so it is added twice to leave the viewport exactly 400 x
    // 300.
    scroll->setFixedSize(400 + 2 * scroll->frameWidth(), 300 + 2 * scroll->frameWidth());
    QCoreApplication::processEvents();
    ASSERT_EQ(view->size(), QSize(400, 300));
    // 0 stands for fitting the window, not for a scale.
    EXPECT_EQ(d.previewZoom(), 0);

    const QPointF cursor(100, 80);
    // Sends one wheel notch of 120 straight to the viewport, always at the same cursor point.
    auto wheel = [&](int delta) {
        QWheelEvent e(cursor, view->mapToGlobal(cursor), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &e);
    };
    wheel(120);
    // A notch multiplies the scale by 1.15, starting from the fitted 0.5: 0.5 * 1.15 = 0.575.
    ASSERT_NEAR(d.previewZoom(), 0.575, 1e-9);
    // The picture point under the cursor stays there.
    const double px = (scroll->horizontalScrollBar()->value() + cursor.x()) / d.previewZoom();
    for (int i = 0; i < 9; ++i)
        wheel(120);
    // Ten notches in all: 0.5 * 1.15^10 = 2.0228.
    EXPECT_NEAR(d.previewZoom(), 2.0228, 1e-4);
    // Scroll bars hold whole pixels, so the point under the cursor may move by up to one picture
    // pixel.
    EXPECT_NEAR((scroll->horizontalScrollBar()->value() + cursor.x()) / d.previewZoom(), px, 1.0);
    for (int i = 0; i < 20; ++i)
        wheel(120);
    // Twenty more notches would pass 33, so the scale stops at its upper limit of 4; going down it
    // stops at 0.05.
    EXPECT_DOUBLE_EQ(d.previewZoom(), 4.0);
    for (int i = 0; i < 60; ++i)
        wheel(-120);
    EXPECT_DOUBLE_EQ(d.previewZoom(), 0.05);
    // From 0.05 this gives about 3.3, a picture far larger than the viewport, so there is room to
    // pan.
    for (int i = 0; i < 30; ++i)
        wheel(120);

    // A drag pans the other way from the mouse.
    const int h = scroll->horizontalScrollBar()->value(), v = scroll->verticalScrollBar()->value();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 200));
    // Built by hand so that it names the left button as held during the move. From (200, 200) to
    // (170, 180) is 30 left and 20 up, so the bars go up by 30 and 20.
    QMouseEvent move(QEvent::MouseMove, QPointF(170, 180), view->mapToGlobal(QPointF(170, 180)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(170, 180));
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), h + 30);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), v + 20);

    // Preview… again: back to fit.
    QMetaObject::invokeMethod(&d, "previewPressed");
    EXPECT_EQ(d.previewZoom(), 0);
    EXPECT_EQ(preview->findChildren<QLabel*>().last()->text(), "Alpha   •   12 x 8\"");
}

} // namespace
