// The template gallery: its tiles and texts, what each tile chooses, and the
// picker it runs for the ordinary templates, answered from a timer.
#include "PickerFixture.h"

#include "templates/dialogs/TemplateGalleryDialog.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace PickerFixture;

namespace {

// Points at widgets the dialog owns, so it must not outlive the dialog. Create is found by its
// caption and stays null if no button has it.
struct Gallery {
    explicit Gallery(TemplateGalleryDialog& d)
        : list(d.findChild<QListWidget*>(QStringLiteral("GalleryTiles")))
        , label(d.findChild<QLabel*>(QStringLiteral("GalleryDescription")))
    {
        for (QAbstractButton* b : d.findChild<QDialogButtonBox*>()->buttons())
            if (b->text() == QLatin1String("Create"))
                create = b;
    }
    // Reads the list afresh on each call, so a test can call it again after the gallery has
    // rebuilt its tiles.
    QStringList tiles() const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    QListWidget* list;
    QLabel* label;
    QAbstractButton* create = nullptr;
};

// The generator is what earns a template's category a tile of its own. The manifest path is a
// made-up one, different for each name, and no file is written for it.
TemplateInfo generated(const QString& name, const QString& category, const QString& generator)
{
    TemplateInfo t = info(name, category);
    t.generator = generator;
    t.manifestPath = QStringLiteral("/nowhere/%1.json").arg(name);
    return t;
}

// Runs `answer` on the picker the gallery opens, once it is up. Each poll
// queues the next itself: a poll that held itself would never be freed.
void pollForPicker(const std::function<void(TemplatePickerDialog*)>& answer)
{
    // Visibility is checked too, so a picker that is built but not yet shown is not answered
    // early.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* picker = qobject_cast<TemplatePickerDialog*>(w); picker && picker->isVisible()) {
            // Runs from a timer inside the picker's own event loop; the return ends the polling,
            // so each answer is given once.
            answer(picker);
            return;
        }
    // The answer is captured by value because this call returns before the timer fires. Anything
    // the answer itself holds by reference must still be alive when a picker appears, as polling
    // goes on until then.
    QTimer::singleShot(10, [answer] { pollForPicker(answer); });
}

// Call this before clicking Create: the click does not return until the picker closes, so nothing
// after it could answer the picker.
void whenPickerOpens(const std::function<void(TemplatePickerDialog*)>& answer)
{
    QTimer::singleShot(0, [answer] { pollForPicker(answer); });
}

// The tests that install or import leave templates in the user folder. It is removed before each
// test as well as after, so leftovers from an interrupted run cannot add tiles.
class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(TemplateCatalog::userDir()).removeRecursively(); }
    void TearDown() override { QDir(TemplateCatalog::userDir()).removeRecursively(); }
};

TEST_F(GalleryTest, AnEmptyCatalogueOffersTheBlankBoardOnly)
{
    TemplateGalleryDialog d(nullptr, {});
    Gallery g(d);
    EXPECT_EQ(g.tiles(), QStringList({"Blank Board"}));
    // The first tile is current from the start, which is why Create works below without a
    // selection.
    EXPECT_EQ(g.list->currentRow(), 0);
    EXPECT_EQ(g.label->text(), "Start with an empty board and choose its size.");
    EXPECT_EQ(d.width(), 360);
    QSignalSpy accepted(&d, &QDialog::accepted);
    g.create->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(d.kind(), TemplateGalleryDialog::BlankBoard);
    EXPECT_TRUE(d.chosen().name.isEmpty());
}

// The three designs behind "Templates" are Welcome, Oak and Gate. Gate shares the Fence category
// but has no generator, so it is offered in the picker while Garden Fence brings the Fence tile.
TEST_F(GalleryTest, GroupsAndTheirTexts)
{
    TemplateGalleryDialog d(nullptr, {info("Welcome", "Sign"), info("Oak", "Plaques"),
                                      generated("Garden Fence", "Fence", "fence"), info("Gate", "Fence")});
    Gallery g(d);
    // "Plaques" has only ordinary templates: no tile of its own.
    EXPECT_EQ(g.tiles(), QStringList({"Blank Board", "Templates", "Fence"}));
    g.list->setCurrentRow(1);
    EXPECT_EQ(g.label->text(), "3 designs to choose from.");
    g.list->setCurrentRow(2);
    EXPECT_EQ(g.label->text(), "Garden Fence");
    QSignalSpy accepted(&d, &QDialog::accepted);
    // Emitting the signal stands in for a real double-click, which has to accept the dialog just
    // as Create does.
    emit g.list->itemDoubleClicked(g.list->item(2));
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(d.kind(), TemplateGalleryDialog::GeneratorTemplate);
    EXPECT_EQ(d.chosen().generator, "fence");
}

// The wanted member comes last on purpose: Bare has no picture and the user's template has a red
// one, so a blue icon shows that both were passed over.
TEST_F(GalleryTest, AGroupShowsItsFirstShippedMemberWithAPicture)
{
    const TemplateInfo mine = installed("Mine", "Sign", 12, 8, picture(64, 48, Qt::red));
    TemplateInfo shipped = generated("Shipped", "Sign", "sign");
    const QString png = QDir::tempPath() + QStringLiteral("/shipped.png");
    ASSERT_TRUE(picture(64, 48, Qt::blue).save(png));
    shipped.thumbPath = png;
    TemplateInfo user = generated("User", "Sign", "sign");
    // Borrows the installed template's picture, so the user's entry has a real file and is passed
    // over for being the user's own.
    user.thumbPath = mine.thumbPath;
    user.isUser = true;
    TemplateGalleryDialog d(nullptr, {generated("Bare", "Sign", "sign"), user, shipped});
    Gallery g(d);
    ASSERT_EQ(g.tiles(), QStringList({"Blank Board", "Sign"}));
    const QImage icon = g.list->item(1)->icon().pixmap(128, 96).toImage();
    // The middle of the 128 x 96 pixmap, clear of any margin left around the scaled picture.
    EXPECT_EQ(icon.pixelColor(64, 48), QColor(Qt::blue));
}

// Three rounds run on one dialog: cancel, a template that cannot be opened, then a proper choice.
// The first two must leave it fit for the next.
TEST_F(GalleryTest, ThePickerChoosesATemplateAtItsSize)
{
    const TemplateInfo sign = installed("Sign One", "Sign", 12, 8);
    TemplateGalleryDialog d(nullptr, {sign, info("Loose", "Sign", 10, 5)});
    Gallery g(d);
    g.list->setCurrentRow(1);

    // Cancelled: the gallery stays as it was.
    whenPickerOpens([&](TemplatePickerDialog* picker) {
        // A second Create while the picker runs does nothing.
        g.create->click();
        picker->reject();
    });
    // Blocks until the answer armed above has closed the picker, so the checks that follow see the
    // final state.
    g.create->click();
    EXPECT_FALSE(d.isHidden() && d.result() == QDialog::Accepted);
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(g.tiles(), QStringList({"Blank Board", "Templates"}));

    // A template without a project or generator keeps the gallery open.
    whenPickerOpens([](TemplatePickerDialog* picker) {
        // Row 1 is "Loose", which exists just as an entry in the list, with no project behind it.
        parts(*picker).list->setCurrentRow(1);
        picker->accept();
    });
    g.create->click();
    EXPECT_EQ(d.result(), 0);

    whenPickerOpens([](TemplatePickerDialog* picker) {
        Parts p = parts(*picker);
        p.list->setCurrentRow(0);
        // Only the width is entered. The height follows in proportion: 8 in x 24 / 12 gives the 16
        // in checked below.
        p.width->setValue(24);
        picker->accept();
    });
    // Created after the two earlier rounds, so its count covers this last Create alone.
    QSignalSpy accepted(&d, &QDialog::accepted);
    g.create->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(d.kind(), TemplateGalleryDialog::OrdinaryTemplate);
    EXPECT_EQ(d.chosen().projectPath, sign.projectPath);
    EXPECT_DOUBLE_EQ(d.requestedWidthIn(), 24);
    EXPECT_DOUBLE_EQ(d.requestedHeightIn(), 16);
}

// The packed template lies outside the user folder, so the gallery cannot know it until the
// import. Its generator is what brings the new Fence tile.
TEST_F(GalleryTest, AnImportInThePickerRebuildsTheTiles)
{
    QTemporaryDir outside;
    const QString packed = outside.filePath(QStringLiteral("fence.tvt"));
    TemplateInfo fence = info("Picket Run", "Fence", 10, 6);
    fence.generator = QStringLiteral("fence");
    auto board = TemplateFixtures::plank(128, 10, 6);
    QString error;
    ASSERT_TRUE(TemplateCatalog::writeFile(packed, fence, {}, board.get(), error));
    TemplateGalleryDialog d(nullptr, {installed("Sign One", "Sign")});
    Gallery g(d);
    g.list->setCurrentRow(1);
    whenPickerOpens([&](TemplatePickerDialog* picker) {
        QString installedPath;
        // What Import Template… does, without its file chooser.
        ASSERT_TRUE(TemplateCatalog::importFile(packed, &installedPath, error));
        // This flag tells the gallery that the catalogue changed. The tiles must be rebuilt even
        // though the picker is then rejected.
        picker->catalogueChanged = true;
        picker->reject();
    });
    g.create->click();
    EXPECT_EQ(g.tiles(), QStringList({"Blank Board", "Templates", "Fence"}));
}

TEST_F(GalleryTest, HoverColourIsTheHighlightWithAlpha)
{
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
    // Set before the dialog is built, so that its style sheet is made from this palette.
    QApplication::setPalette(palette);
    TemplateGalleryDialog d(nullptr, {});
    const QString sheet = Gallery(d).list->styleSheet();
    EXPECT_TRUE(sheet.contains("border: 2px solid #123456; }")) << sheet.toStdString();
    // Qt writes colours with alpha as #AARRGGBB: 6e is the alpha, 110 of 255, in front of the same
    // 123456.
    EXPECT_TRUE(sheet.contains("QListWidget::item:hover { border: 2px solid #6e123456; }")) << sheet.toStdString();
    // Puts the default palette back, as it is shared by the whole process and would reach later
    // tests.
    QApplication::setPalette(QPalette());
}

} // namespace
