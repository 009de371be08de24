// The new-project window around two real new-board forms filled from a test
// machine list: its rail rows, the remembered machine, Create on each page,
// the tiled panel's scratch board and the tiling copy.
#include "PickerFixture.h"
#include "ScriptedPrompts.h"

#include "templates/dialogs/NewProjectDialog.h"

#include "board/Board.h"
#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "generators/dialogs/LithophaneDialog.h"
#include "generators/dialogs/PictureCarvingDialog.h"
#include "generators/dialogs/TilingPanel.h"
#include "mainwindow/NewDialog.h"
#include "templates/dialogs/FenceDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Tarvish2 = QLatin1String(MachineTargets::_tarvish2Name);
const QString Tarvish = QLatin1String(MachineTargets::_tarvishName);
const QString Klm = QLatin1String(MachineTargets::_klmName);

NewDialog* form()
{
    auto* d = new NewDialog(nullptr, nullptr, true);
    d->addMachine(Tarvish2, 2);
    d->addMachine(Tarvish, 1);
    d->addMachine(Klm, 0);
    return d;
}

const QString MachineKey = QStringLiteral("/newProject/machine");

// The remembered machine lives in the process's settings, and every choice of
// a machine writes it: each dialog starts from the one given (none: the
// list's own choice, as in a fresh profile).
std::unique_ptr<NewProjectDialog> dialog(const QString& remembered = QString())
{
    // The picture page asks the relief service for the credit balance: the
    // tests point it at a port of this machine where nothing listens, so that
    // none reaches the maker's real service.
    TykSettings().setValue(QLatin1String(PictureCarvingDialog::EndpointKey),
                           QStringLiteral("http://127.0.0.1:9/genpattern_stl.php"));
    if (remembered.isEmpty())
        TykSettings().remove(MachineKey);
    else
        TykSettings().setValue(MachineKey, remembered);
    return std::make_unique<NewProjectDialog>(nullptr, form(), form());
}

// A fence maker template: a manifest naming the generator, with no project.
void installFenceTemplate()
{
    const QString folder = TemplateCatalog::userDir() + QStringLiteral("/fences");
    QDir().mkpath(folder);
    QFile f(folder + QStringLiteral("/picket-fence.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"name": "Picket Fence", "category": "Fences", "generator": "fence"})");
}

QStringList visibleTitles(const NewProjectDialog& d)
{
    QStringList titles;
    for (int r = 0; r < d.rail()->count(); ++r)
        if (!d.rail()->item(r)->isHidden())
            titles << d.rail()->item(r)->text();
    return titles;
}

void chooseMachine(NewProjectDialog& d, const QString& name)
{
    QComboBox* box = d.boardDialog()->form().machineListComboBox;
    box->setCurrentIndex(box->findText(name));
    QCoreApplication::processEvents(); // the queued machine pass
}

void selectPage(NewProjectDialog& d, int page)
{
    const int row = d.rowOf(page);
    ASSERT_GE(row, 0) << page;
    d.rail()->setCurrentRow(row);
}

} // namespace

// The machine list drops below its box with every machine in view: no
// scroller and no row cut in half.
TEST(NewProjectDialog, TheMachineListShowsEveryRow)
{
    auto d = dialog();
    d->show();
    QCoreApplication::processEvents();
    QComboBox* box = d->boardDialog()->form().machineListComboBox;
    ASSERT_GE(box->count(), 3);
    box->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(view->isVisible());
    for (int row = 0; row < box->count(); ++row) {
        const QRect item = view->visualRect(box->model()->index(row, 0));
        EXPECT_TRUE(view->viewport()->rect().contains(item)) << "row " << row << " " << item.y() << "+"
                                                             << item.height() << " in "
                                                             << view->viewport()->height();
    }
    box->hidePopup();
    d->hide();
}

TEST(NewProjectDialog, RailRowsFollowTemplatesAndMachine)
{
    PickerFixture::installed(QStringLiteral("Welcome"), QStringLiteral("Signs"));
    installFenceTemplate();
    auto d = dialog();
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleTitles(*d), QStringList({"Blank Board", "Rotary", "4th Axis", "Picture Carving", "Templates",
                                              "Fence", "Tiled Panel", "Lithophane"}));
    EXPECT_EQ(d->windowTitle(), "New Project");
    EXPECT_TRUE(d->rail()->item(d->rowOf(NewProjectDialog::PagePicture))->data(Qt::UserRole + 3).toBool());
    EXPECT_FALSE(d->rail()->item(0)->data(Qt::UserRole + 3).toBool());
    ASSERT_TRUE(d->fenceDialog());
    ASSERT_TRUE(d->templatePicker());

    // The older line takes no templates, fences or tiled panels; a hidden
    // current row moves the rail to Blank Board.
    selectPage(*d, NewProjectDialog::PageTiled);
    chooseMachine(*d, Klm);
    EXPECT_EQ(visibleTitles(*d),
              QStringList({"Blank Board", "Rotary", "Picture Carving", "Lithophane"}));
    ASSERT_TRUE(d->current());
    EXPECT_EQ(d->current()->page, NewProjectDialog::PageBlank);

    // A machine without the fourth axis hides its row; the board form falls
    // back to its board tab by itself and the rail follows.
    chooseMachine(*d, Tarvish2);
    selectPage(*d, NewProjectDialog::PageFourthAxis);
    EXPECT_EQ(d->boardDialog()->form().tabWidget->currentWidget(), d->boardDialog()->form().fourthAxisTab);
    chooseMachine(*d, Tarvish);
    EXPECT_TRUE(d->rail()->item(d->rowOf(NewProjectDialog::PageFourthAxis))->isHidden());
    EXPECT_FALSE(d->rail()->item(d->rowOf(NewProjectDialog::PageTiled))->isHidden());
    EXPECT_EQ(d->current()->page, NewProjectDialog::PageBlank);

    // The rail drives the form's tabs.
    selectPage(*d, NewProjectDialog::PageRotary);
    EXPECT_EQ(d->boardDialog()->form().tabWidget->currentWidget(), d->boardDialog()->form().rotaryTab);
    EXPECT_EQ(d->current()->page, NewProjectDialog::PageRotary);
}

TEST(NewProjectDialog, NoCatalogueNoTemplatesRow)
{
    PickerFixture::installed(QStringLiteral("Welcome"), QStringLiteral("Signs"));
    qputenv("HB_TEMPLATES", "0");
    auto d = dialog();
    qunsetenv("HB_TEMPLATES");
    EXPECT_EQ(d->rowOf(NewProjectDialog::PageTemplates), -1);
    EXPECT_EQ(d->templatePicker(), nullptr);
    EXPECT_GE(d->rowOf(NewProjectDialog::PageTiled), 0);
}

TEST(NewProjectDialog, RemembersTheMachineWithoutWritingOnRestore)
{
    {
        auto d = dialog(Tarvish);
        QCoreApplication::processEvents();
        EXPECT_EQ(d->boardDialog()->form().machineListComboBox->currentText(), Tarvish);
        EXPECT_EQ(d->tiledDialog()->form().machineListComboBox->currentText(), Tarvish);
    }
    {
        // A name the list no longer has: the list's own choice stays and the
        // setting is untouched until the user changes the machine.
        auto d = dialog(QStringLiteral("Gone"));
        QCoreApplication::processEvents();
        EXPECT_EQ(d->boardDialog()->form().machineListComboBox->currentText(), Tarvish2);
        EXPECT_EQ(TykSettings().value(MachineKey).toString(), "Gone");
        chooseMachine(*d, Klm);
        EXPECT_EQ(TykSettings().value(MachineKey).toString(), Klm);
    }
    TykSettings().remove(MachineKey);
}

TEST(NewProjectDialog, CreateAcceptsThroughThePage)
{
    ScriptedPrompts prompts;
    struct Case {
        int page;
        int choice;
    };
    for (const Case c : {Case{NewProjectDialog::PageBlank, NewProjectDialog::ChoiceBoard},
                         Case{NewProjectDialog::PageTiled, NewProjectDialog::ChoiceTiled}}) {
        auto d = dialog();
        selectPage(*d, c.page);
        d->choice = -1;
        QSignalSpy accepted(d.get(), &QDialog::accepted);
        NewDialog* page = c.page == NewProjectDialog::PageTiled ? d->tiledDialog() : d->boardDialog();
        page->form().widthBox->setText(QStringLiteral("12"));
        page->form().heightBox->setText(QStringLiteral("8"));
        page->form().depthBox->setText(QStringLiteral("0.75"));
        d->syncCreate();
        ASSERT_TRUE(d->createButton()->isEnabled()) << c.page;
        d->createButton()->click();
        EXPECT_EQ(accepted.count(), 1) << c.page;
        EXPECT_EQ(d->choice, c.choice) << c.page;
    }

    // A size the form refuses keeps the window open.
    auto d = dialog();
    QSignalSpy accepted(d.get(), &QDialog::accepted);
    d->boardDialog()->form().widthBox->setText(QStringLiteral("0"));
    d->createButton()->click();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_FALSE(prompts.asked.isEmpty());

    // A page that rejects rejects the whole window.
    QSignalSpy rejected(d.get(), &QDialog::rejected);
    d->lithophaneDialog()->reject();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
}

TEST(NewProjectDialog, PageAcceptedSetsTheKindOfItsSender)
{
    installFenceTemplate();
    auto d = dialog();
    struct Case {
        QDialog* page;
        int choice;
    };
    for (const Case c : {Case{d->boardDialog(), 0}, Case{d->fenceDialog(), 2}, Case{d->lithophaneDialog(), 3},
                         Case{d->tiledDialog(), 4}, Case{d->pictureDialog(), 5}}) {
        ASSERT_TRUE(c.page);
        d->choice = -1;
        d->setResult(QDialog::Rejected);
        emit c.page->accepted();
        EXPECT_EQ(d->choice, c.choice);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST(NewProjectDialog, PicturePageShowsTheCreditCost)
{
    auto d = dialog();
    const int before = d->createButton()->minimumWidth();
    selectPage(*d, NewProjectDialog::PagePicture);
    EXPECT_EQ(d->createButton()->text(), QString::fromUtf8("Create · 8 Credits"));
    EXPECT_GT(d->createButton()->minimumWidth(), before);
    emit d->pictureDialog()->costChanged(12);
    EXPECT_EQ(d->createButton()->text(), QString::fromUtf8("Create · 12 Credits"));
    selectPage(*d, NewProjectDialog::PageLithophane);
    EXPECT_EQ(d->createButton()->text(), "Create");
}

// The window's style sheet pads the segment buttons and draws the checked one
// in bold: the picture pages widen their settings column rather than squeeze
// a size button below what its text needs.
TEST(NewProjectDialog, PicturePagesShowEverySegmentButtonWhole)
{
    auto d = dialog();
    d->show();
    for (int page : {int(NewProjectDialog::PagePicture), int(NewProjectDialog::PageLithophane)}) {
        SCOPED_TRACE(page);
        selectPage(*d, page);
        QDialog* shown = page == NewProjectDialog::PagePicture ? static_cast<QDialog*>(d->pictureDialog())
                                                               : static_cast<QDialog*>(d->lithophaneDialog());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        QCoreApplication::processEvents();
        int segments = 0;
        for (QToolButton* button : shown->findChildren<QToolButton*>()) {
            if (!button->property("segment").toBool() || !button->isVisibleTo(shown))
                continue;
            ++segments;
            for (bool checked : {false, true}) {
                button->setChecked(checked);
                QFont bold = button->font();
                bold.setBold(true);
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                EXPECT_GT(button->width(), QFontMetrics(bold).horizontalAdvance(button->text()))
                    << button->text().toStdString();
            }
        }
        EXPECT_GE(segments, 4);
    }
}

TEST(NewProjectDialog, TiledScratchFollowsTheEntries)
{
    auto d = dialog();
    const NewDialog::Form& f = d->tiledDialog()->form();
    Board* first = d->scratchBoard();
    ASSERT_TRUE(first);
    EXPECT_EQ(d->tilingPanel()->board(), first);
    const double upi = first->unitsPerInch();
    EXPECT_EQ(first->faceWidthUnits(0), int(40 * upi + 0.5));
    EXPECT_EQ(first->tileSupport, int(std::lround(upi * 0.5)));

    // Typing restarts the 300 ms debounce; the board follows after it.
    f.widthBox->setText(QStringLiteral("30"));
    EXPECT_TRUE(d->rebuildTimer()->isActive());
    EXPECT_EQ(d->scratchBoard(), first);
    QTest::qWait(400);
    ASSERT_NE(d->scratchBoard(), first);
    EXPECT_EQ(d->scratchBoard()->faceWidthUnits(0), int(30 * d->scratchBoard()->unitsPerInch() + 0.5));
    EXPECT_EQ(d->tilingPanel()->board(), d->scratchBoard());

    // Create before the debounce ends rebuilds first.
    selectPage(*d, NewProjectDialog::PageTiled);
    f.widthBox->setText(QStringLiteral("36"));
    d->createButton()->click();
    EXPECT_FALSE(d->rebuildTimer()->isActive());
    EXPECT_EQ(d->scratchBoard()->faceWidthUnits(0), int(36 * d->scratchBoard()->unitsPerInch() + 0.5));

    // Rotate twice gives back the sizes.
    d->rotateButton()->click();
    EXPECT_EQ(f.widthBox->text(), "24");
    EXPECT_EQ(f.heightBox->text(), "36");
    d->rotateButton()->click();
    EXPECT_EQ(f.widthBox->text(), "36");
    EXPECT_EQ(f.heightBox->text(), "24");
}

TEST(NewProjectDialog, TiledScratchKeepsThePreviousBoardForBadSizes)
{
    auto d = dialog();
    const NewDialog::Form& f = d->tiledDialog()->form();
    d->rebuildTiledScratch();
    Board* kept = d->scratchBoard();
    ASSERT_TRUE(kept);
    const int width = kept->faceWidthUnits(0);
    // Past the record limit, beyond int, not finite, not a number, empty,
    // zero and negative.
    for (const char* text : {"99999", "1e12", "inf", "nan", "abc", "", "0", "-4"}) {
        f.widthBox->setText(QLatin1String(text));
        d->rebuildTiledScratch();
        EXPECT_EQ(d->scratchBoard(), kept) << text;
        EXPECT_EQ(d->scratchBoard()->faceWidthUnits(0), width) << text;
        EXPECT_EQ(d->tilingPanel()->board(), kept) << text;
    }
}

TEST(NewProjectDialog, CopyTilingScalesToTheTarget)
{
    struct Case {
        int fromUpi, toUpi;
        QList<int> widths;
        int support;
        QList<int> wantWidths;
        int wantSupport;
    };
    const Case cases[] = {
        {128, 256, {1408, 1408, 5}, 64, {2816, 2816, 10}, 128},
        {256, 128, {3, 1, 2}, 1, {2, 1, 1}, 1},     // halves round away from zero, never below 1
        {512, 50, {1, 4}, 3, {1, 1}, 0},
    };
    for (const Case& c : cases) {
        Board from(c.fromUpi, 1000, 1000, 96, Board::Inches, QString(), false, false, false, false);
        Board to(c.toUpi, 1000, 1000, 96, Board::Inches, QString(), false, false, false, false);
        from.tileLengths = c.widths;
        from.tileSupport = c.support;
        from.tiled = true;
        from.cutSupportOff = true;
        from.hideBoardLines = true;
        from.calculatedTile = -7;
        to.tileLayoutValid = true;
        NewProjectDialog::copyTiling(&from, &to);
        EXPECT_EQ(to.tileLengths, c.wantWidths) << c.fromUpi << " to " << c.toUpi;
        EXPECT_EQ(to.tileSupport, c.wantSupport);
        EXPECT_TRUE(to.tiled);
        EXPECT_TRUE(to.cutSupportOff);
        EXPECT_TRUE(to.hideBoardLines);
        EXPECT_EQ(to.calculatedTile, -1);
        EXPECT_FALSE(to.tileLayoutValid);
    }
    Board any;
    NewProjectDialog::copyTiling(nullptr, &any);
    NewProjectDialog::copyTiling(&any, nullptr);
}

TEST(NewProjectDialog, RailIconIsAFramedTile)
{
    const QColor frame(0x94, 0xB3, 0xCF);
    const QColor ground(0x12, 0x10, 0x0F);
    const QImage image = NewProjectDialog::makeRailIcon(QStringLiteral(":/np-picture"), frame, 1).toImage();
    EXPECT_EQ(image.size(), QSize(44, 34));
    EXPECT_EQ(image.pixelColor(0, 0), frame);
    EXPECT_EQ(image.pixelColor(43, 33), frame);
    EXPECT_EQ(image.pixelColor(1, 1), ground);
    // The drawing covers the middle.
    EXPECT_NE(image.pixelColor(22, 17), ground);
    // Sides in whole device pixels.
    EXPECT_EQ(NewProjectDialog::makeRailIcon(QStringLiteral(":/np-picture"), frame, 1.5).size(), QSize(66, 51));
    // A drawing that does not render leaves the bare tile.
    const QImage bare = NewProjectDialog::makeRailIcon(QStringLiteral(":/missing"), Qt::red, 1).toImage();
    EXPECT_EQ(bare.pixelColor(22, 17), ground);
}
