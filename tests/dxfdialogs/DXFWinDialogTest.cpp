// The workspace dialog on llvmpipe with scripted questions: opening drawings by their unit,
// scale and working size, the Finish check and the run into project boards, the board fields,
// the commands and keys, and saving and reading workspace files.
#include "DxfDialogsFixtures.h"
#include "DxfWriter.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "core/TykSettings.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFWorkspaceFile.h"
#include "dxf/DxfBoardHost.h"
#include "dxf/dialogs/DXFImportList.h"
#include "dxf/dialogs/DXFWin.h"
#include "dxf/dialogs/DXFWinDialog.h"
#include "link/dialogs/DxfChooseMachineDialog.h"
#include "widgets/Cursors.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The application's side of the dialog, reduced to what the tests look at: it keeps the boards it
// is given and reports a machine of the test's choice.
class BoardKeeper : public DxfBoardHost {
public:
    BoardViewLink* startCreateBoardWin(Board* board) override
    {
        // The host owns the board from here on and frees it with the vector. No window is made, so
        // there is no link to return.
        boards.emplace_back(board);
        return nullptr;
    }
    void finishCreateBoardWin(BoardViewLink*) override {}
    void refreshCarving(CarvingNode*) override {}
    void updateActions() override {}
    void importError(const QString& text) override { errors.append(text); }
    QString machineTarget() const override { return openTarget; }
    std::vector<std::unique_ptr<Board>> boards;
    QString openTarget;
    QStringList errors;
};

// A file that cannot be opened gives the same empty result as an empty one, so a test that
// compares bytes has to know by other means that the file exists.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WorkspaceDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        initCursors();
        // Clears stored settings, so that what one test's dialog saved does not shape the next
        // one's.
        TykSettings().clear();
    }

    // A drawing of one 4 x 2 rectangle of loose sides and a 1-unit line, in the given unit.
    QString drawing(const QString& name, int insunits)
    {
        // A negative unit writes no header at all, which is a drawing that does not state its
        // unit.
        DxfWriter w;
        if (insunits >= 0)
            w.header(insunits);
        // The order matters to the tests: shapes 0 to 3 are the sides and shape 4 is the loose
        // line. Together they span 7 by 2 units.
        w.entities().line(0, 0, 4, 0).line(4, 0, 4, 2).line(4, 2, 0, 2).line(0, 2, 0, 0).line(6, 0, 7, 0);
        const QString path = dir.filePath(name);
        // The file is closed, and its data flushed, when f goes out of scope on return, before a
        // dialog reads it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(w.endSection().eof().text);
        return path;
    }

    // Replaces the fixture's dialog, so a pointer from an earlier call is dead after the next one.
    // The window is shown but not executed, which lets the test drive it directly; null means that
    // the dialog refused the file.
    DXFWinDialog* open(const QString& path)
    {
        dialog = std::make_unique<DXFWinDialog>();
        if (!dialog->open(path))
            return nullptr;
        dialog->show();
        return dialog.get();
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // Declared last and so destroyed first, while the scripted prompts and the directory still
    // exist.
    std::unique_ptr<DXFWinDialog> dialog;
};

TEST_F(WorkspaceDialog, TheDrawingsUnitPicksTheDesignUnits)
{
    struct Row {
        int insunits;
        int units;
        const char* label;
        const char* margin;
    };
    // The margin is half an inch in the design unit: 0.5 * 25.4 = 12.700 mm, 0.5 * 2.54 = 1.270
    // cm. Units 14 and 5 both end up in centimetres, and the drawing without a header is taken as
    // inches.
    const Row rows[] = {{4, 2, "mm", "12.700"}, {14, 1, "cm", "1.270"}, {-1, 0, "in", "0.500"}, {5, 1, "cm", "1.270"}};
    for (const Row& row : rows) {
        DXFWinDialog* d = open(drawing(QStringLiteral("u%1.dxf").arg(row.insunits + 1), row.insunits));
        ASSERT_NE(d, nullptr) << row.label;
        EXPECT_EQ(d->importedUnits(), row.units) << row.label;
        EXPECT_EQ(d->previewUnits(), row.units) << row.label;
        EXPECT_EQ(d->importedUnitsCombo->currentIndex(), row.units);
        EXPECT_EQ(d->thresholdUnitLabel->text(), QLatin1String(row.label));
        EXPECT_EQ(d->boardLengthLabel->text(), QLatin1String(row.label));
        // With nothing selected and no board in the model, the fields show the values proposed for
        // a new board.
        d->model()->selectAll(false);
        d->updateButtonsForSelectionChange();
        EXPECT_EQ(d->horizontalMarginLineEdit->text(), QLatin1String(row.margin)) << row.label;
    }
}

TEST_F(WorkspaceDialog, FeetOpenAtTheirTrueSizeWithTheScaleAtOne)
{
    // The conversion goes into the geometry and not into the scale: a width of 7 feet becomes 7 *
    // 12 = 84 inches while the scale stays at 1.
    DXFWinDialog* d = open(drawing(QStringLiteral("feet.dxf"), 2));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->importedUnits(), 0);
    EXPECT_DOUBLE_EQ(d->scaleFactor(), 1.0);
    const DoubleRect r = d->model()->getAllItemsBoundingBox(false);
    EXPECT_NEAR(r.maxX - r.minX, 7 * 12, 1e-9);
}

TEST_F(WorkspaceDialog, MissingOrBrokenFilesOpenNothing)
{
    dialog = std::make_unique<DXFWinDialog>();
    // exec would show the window and wait, so a file that fails must be reported and end the call
    // before that. The comparison with a whole list also proves that there was only one message.
    EXPECT_EQ(dialog->exec(dir.filePath(QStringLiteral("missing.dxf"))), 0);
    EXPECT_EQ(prompts.messages, QList<int>{80});
    EXPECT_EQ(dialog->model(), nullptr);
    EXPECT_TRUE(prompts.dialogs.isEmpty()) << "the window is not shown";

    // The colon is there for the message: its argument shows the path with each ':' turned into
    // '/', while the file itself is opened under its real name.
    const QString broken = dir.filePath(QStringLiteral("a:b.dws"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("00000000000131"));
    // Closed by hand, because f is still in scope when the dialog reads the file.
    f.close();
    dialog = std::make_unique<DXFWinDialog>();
    EXPECT_EQ(dialog->exec(broken), 0);
    EXPECT_EQ(prompts.messages.last(), 43);
    EXPECT_EQ(prompts.arguments.last(), QString(broken).replace(QLatin1Char(':'), QLatin1Char('/')));
}

// A writer's lines of no length draw nothing: the drawing opens whole with a note of them, not
// with the warning that some of it could not be imported; content not read still warns.
TEST_F(WorkspaceDialog, LinesOfNoLengthOpenWithANoteNotAWarning)
{
    // The title tells a note from a warning; a null title means that no box may appear at all.
    const struct {
        const char* file;
        const char* title;
    } rows[] = {{"pstoedit-r14.dxf", "Import DXF File"},
                {"inkscape-r12.dxf", "Import DXF File"},
                {"unused-solid.dxf", nullptr},
                {"inserted-solid.dxf", "Import DXF File Warning"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // The prompts outlive the loop's dialogs, so boxes from the row before would be counted
        // again.
        prompts.boxes.clear();
        DXFWinDialog* d = open(QStringLiteral(HB_DXF_DATA "/") + QLatin1String(row.file));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(prompts.boxes, row.title ? QStringList{QLatin1String(row.title)} : QStringList());
        EXPECT_TRUE(prompts.messages.isEmpty());
        EXPECT_FALSE(d->model()->getAllItemsBoundingBox(false).maxX <= 0);
    }
}

TEST_F(WorkspaceDialog, ScaleAndWorkingSize)
{
    DXFWinDialog* d = open(drawing(QStringLiteral("s.dxf"), 1));
    ASSERT_NE(d, nullptr);
    const DoubleRect before = d->model()->getAllItemsBoundingBox(false);
    // A scale must be above zero. A bad one turns the field red and leaves the model at its size.
    for (const char* bad : {"0", "-2"}) {
        d->scaleEdit->setText(QLatin1String(bad));
        d->scaleChanged();
        EXPECT_EQ(d->scaleEdit->palette().color(QPalette::Base), QColor(Qt::red)) << bad;
        EXPECT_DOUBLE_EQ(d->model()->getAllItemsBoundingBox(false).maxX, before.maxX) << bad;
    }
    d->updateWorkingModelSize();
    // The field drops trailing zeros down to one decimal, while the label keeps three. All 5
    // shapes count because opening a drawing leaves them selected.
    EXPECT_EQ(d->xWorkingModelSizeEdit->text(), QStringLiteral("7.0"));
    EXPECT_EQ(d->selectedSizeLabel->text(), QStringLiteral("5 Selected: 7.000 by 2.000 inches"));
    // The typed width sets the scale: 14 / 7 = 2. The height follows by the same factor, from 2 to
    // 4.
    d->xWorkingModelSizeEdit->setText(QStringLiteral("14"));
    d->xWorkingModelSizeChanged();
    EXPECT_EQ(d->scaleEdit->text(), QStringLiteral("2.000"));
    const DoubleRect after = d->model()->getAllItemsBoundingBox(false);
    EXPECT_NEAR(after.maxY - after.minY, 4, 1e-9) << "the height doubles too";

    QLineEdit e;
    // Digits past the third decimal are cut and not rounded: rounding would make 1.235 of 1.23456.
    // A text without a point stays as it is.
    for (auto [in, out] : {std::pair{"1.23456", "1.234"}, std::pair{"12", "12"}}) {
        e.setText(QLatin1String(in));
        DXFWinDialog::truncateInput(e.text(), &e);
        EXPECT_EQ(e.text(), QLatin1String(out));
    }
    EXPECT_EQ(DXFWinDialog::removeTrailingZeros(QStringLiteral("12.500")), QStringLiteral("12.5"));
    EXPECT_EQ(DXFWinDialog::removeTrailingZeros(QStringLiteral("3.000")), QStringLiteral("3.0"));

    d->model()->selectAll(false);
    d->updateSelection();
    d->updateWorkingModelSize();
    EXPECT_EQ(d->selectedSizeLabel->text(), QStringLiteral("Nothing Selected"));
    EXPECT_EQ(d->itemCntlCD->intValue(), 0);
    EXPECT_EQ(d->closedCntlCD->intValue(), 0);
    EXPECT_FALSE(d->xWorkingModelSizeEdit->isEnabled());
    EXPECT_TRUE(d->xWorkingModelSizeEdit->text().isEmpty());
}

TEST_F(WorkspaceDialog, FinishWaitsForABoardAndReturnSelectsTheUnassigned)
{
    DXFWinDialog* d = open(drawing(QStringLiteral("f.dxf"), 1));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->okButton->isEnabled());
    // A board round the rectangle only: the loose line stays unassigned.
    d->model()->selectAll(false);
    const QList<DXFShape*> s = dxfShapes(*d->model());
    for (int i = 0; i < 4; ++i)
        s[i]->setSelected(true);
    // The dialog takes the margins before the flag, the model's addBoard the flag before the
    // margins. Numbers and bool convert into each other silently, so a mixed-up call still
    // compiles.
    d->addBoard(DoublePoint(6, 4), 0.5, 0.5, true);
    EXPECT_TRUE(d->okButton->isEnabled());
    // Answers are keyed by message number and hold the index of the button to press.
    prompts.answers[82] = 0; // "Return"
    d->okButton->click();
    EXPECT_EQ(prompts.messages.last(), 82);
    EXPECT_TRUE(d->isVisible());
    // One item is left, the loose line, since the four sides went to the board.
    const QList<DXFModelItem*> selected = d->model()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first()->getTopLevelParent(), d->model()->unassignedList());
}

TEST_F(WorkspaceDialog, FinishMakesBoardsAtTheLinesResolution)
{
    // The resolution depends on the chosen machine and on the preview unit, not on the drawing's
    // unit, which is inches in every row. The last two rows have another machine's board open: it
    // replaces the first entry as the target, but has no effect on the series entry.
    struct Row {
        const char* machine;
        int preview;
        int upm;
        const char* open = ""; // the machine of the board open in the window
        const char* target = nullptr; // the boards' machine, when not the entry's own
    };
    const Row rows[] = {{"Tarvish", 0, 1024},
                        {"Tarvish", 2, 400},
                        {"K/L/M series", 0, 128},
                        {"K/L/M series", 1, 50},
                        {"Tarvish", 0, 1024, "Tarvish2", "Tarvish2"},
                        {"K/L/M series", 0, 128, "Tarvish2"}};
    for (const Row& row : rows) {
        BoardKeeper host;
        host.openTarget = QLatin1String(row.open);
        dialog = std::make_unique<DXFWinDialog>();
        dialog->setBoardHost(&host);
        // exec blocks until its dialog ends, so the user's part runs as a script found by the
        // dialog's class name, and the script's return value is the result of the dialog. Both
        // scripts refer to this row and are replaced on the next round.
        prompts.scripts[QStringLiteral("DXFWinDialog")] = [&](QDialog*) {
            dialog->model()->selectAll(true);
            // A board of 8 by 3 has room for the whole drawing of 7 by 2.
            dialog->addBoard(DoublePoint(8, 3), 0, 0, true);
            dialog->previewUnitsCombo->setCurrentIndex(row.preview);
            // Setting a combo's index in code does not emit activated, which Qt keeps for the
            // user's choice, so the slot is called by hand.
            dialog->on_previewUnitsCombo_activated(row.preview);
            return int(QDialog::Accepted);
        };
        prompts.scripts[QStringLiteral("DxfChooseMachineDialog")] = [&](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>();
            if (combo)
                combo->setCurrentIndex(combo->findText(QLatin1String(row.machine)));
            // Accepts only if the dialog reports the machine just picked; otherwise the rejection
            // ends the run and the check of exec's result fails.
            return static_cast<DxfChooseMachineDialog*>(d)->getTarget() == QLatin1String(row.machine)
                       ? int(QDialog::Accepted)
                       : int(QDialog::Rejected);
        };
        EXPECT_EQ(dialog->exec(drawing(QStringLiteral("r.dxf"), 1)), 1) << row.machine;
        ASSERT_EQ(host.boards.size(), 1u) << row.machine;
        EXPECT_EQ(host.boards.front()->upm, row.upm) << row.machine << " " << row.preview;
        // Without a target of its own a row expects the entry's machine, and the series entry
        // stands for boards whose machine name lacks the word "series".
        EXPECT_EQ(host.boards.front()->machineTarget,
                  QLatin1String(row.target                            ? row.target
                                : QByteArray(row.machine) == "Tarvish" ? "Tarvish"
                                                                       : "K/L/M"))
            << row.machine << " " << row.open;
    }
}

TEST_F(WorkspaceDialog, BoardFieldsAreCorrectedInPlace)
{
    DXFWinDialog* d = open(drawing(QStringLiteral("b.dxf"), 1));
    ASSERT_NE(d, nullptr);
    // The total is the side plus its margin twice, and the limits are 144 for the total length and
    // 24 for the total width. A length of 200 becomes 144 - 2 * 0.5 = 143; a margin of 80 becomes
    // (144 - 12) / 2 = 66. Text that is no number gives the least side, 0.25, and a negative
    // margin gives 0.
    struct Row {
        const char* field;
        const char* typed;
        const char* result;   // the field afterwards
        const char* total;    // its group's total afterwards
        bool marked;
    };
    // A 12 x 8 board with margins of 0.5 (totals 13 and 9).
    const Row rows[] = {
        {"lengthLineEdit", "200", "143.000", "144.000", true},
        {"lengthLineEdit", "twelve", "0.250", "1.250", true},
        {"lengthLineEdit", "0.1", "0.100", "1.100", false},
        {"widthLineEdit", "30", "23.000", "24.000", true},
        {"horizontalMarginLineEdit", "-1", "0.000", "12.000", true},
        {"horizontalMarginLineEdit", "80", "66.000", "144.000", true},
        {"horizontalMarginLineEdit", "70", "66.000", "144.000", true},
        {"totalLengthLineEdit", "20", "19.000", "20.000", false},
        {"totalLengthLineEdit", "200", "143.000", "144.000", true},
        {"totalWidthLineEdit", "30", "23.000", "24.000", true},
        {"totalLengthLineEdit", "0.1", "0.250", "0.250", true},
    };
    const QColor yellow(Qt::yellow);
    for (const Row& row : rows) {
        // validateBoard rewrites neighbouring fields, so all six are put back for each row;
        // otherwise one row's correction would be the next one's input.
        d->lengthLineEdit->setText(QStringLiteral("12.000"));
        d->widthLineEdit->setText(QStringLiteral("8.000"));
        d->horizontalMarginLineEdit->setText(QStringLiteral("0.500"));
        d->verticalMarginLineEdit->setText(QStringLiteral("0.500"));
        d->totalLengthLineEdit->setText(QStringLiteral("13.000"));
        d->totalWidthLineEdit->setText(QStringLiteral("9.000"));
        auto* e = d->findChild<QLineEdit*>(QLatin1String(row.field));
        ASSERT_NE(e, nullptr);
        e->setText(QLatin1String(row.typed));
        d->validateBoard(e);
        // Without its first letter the word matches both widthLineEdit and totalWidthLineEdit.
        // Fields that do not match, the horizontal margin among them, belong to the length.
        const bool width = QByteArray(row.field).contains("idth");
        QLineEdit* side = width ? d->widthLineEdit : d->lengthLineEdit;
        QLineEdit* total = width ? d->totalWidthLineEdit : d->totalLengthLineEdit;
        // An edited total is already checked against its own column, so for those rows the result
        // column holds the side worked out from it.
        QLineEdit* shown = e == total ? side : e;
        EXPECT_EQ(shown->text(), QLatin1String(row.result)) << row.field << " " << row.typed;
        EXPECT_EQ(total->text(), QLatin1String(row.total)) << row.field << " " << row.typed;
        // Checked both ways: a field marked for one row must lose its yellow when the next value
        // is acceptable, as with a length of 0.1 after "twelve".
        EXPECT_EQ(e->palette().color(QPalette::Base) == yellow, row.marked) << row.field << " " << row.typed;
    }
    // In millimetres: a length of 4000 with margins of 12.7.
    d->previewUnitsCombo->setCurrentIndex(2);
    d->on_previewUnitsCombo_activated(2);
    d->horizontalMarginLineEdit->setText(QStringLiteral("12.700"));
    // The limit is the same length in the preview unit: 144 * 25.4 = 3657.6 in total, less 2 *
    // 12.7 for the margins leaves 3632.2.
    d->lengthLineEdit->setText(QStringLiteral("4000"));
    d->validateBoard(d->lengthLineEdit);
    EXPECT_EQ(d->lengthLineEdit->text(), QStringLiteral("3632.200"));
    EXPECT_EQ(d->totalLengthLineEdit->text(), QStringLiteral("3657.600"));
}

TEST_F(WorkspaceDialog, BoardsAreAddedClonedAndDeleted)
{
    DXFWinDialog* d = open(drawing(QStringLiteral("c.dxf"), 1));
    ASSERT_NE(d, nullptr);
    d->addBoard(DoublePoint(20, 6), 1, 0.5, true);
    ASSERT_EQ(d->model()->boards().size(), 1);
    d->model()->selectBoard(0);
    d->on_cloneBoardButton_clicked();
    ASSERT_EQ(d->model()->boards().size(), 2);
    DXFBoard* clone = d->model()->boards().last();
    const DoubleRect r = clone->getBoundingBox();
    // The board's box is measured without its margins: 20 and not 22.
    EXPECT_DOUBLE_EQ(r.maxX - r.minX, 20);
    EXPECT_DOUBLE_EQ(clone->horizontalMargin(), 1);
    EXPECT_DOUBLE_EQ(clone->verticalMargin(), 0.5);
    EXPECT_TRUE(clone->childItems().isEmpty());
    // The exact length behind the three decimals stays when re-applied.
    d->model()->selectBoard(0);
    DXFBoard* first = d->model()->boards().first();
    // 12.0004 is shown as 12.000. Ending an edit that changed nothing must not read the rounded
    // text back, or the board would shrink by 0.0004.
    d->model()->resizeBoard(first, 12.0004, 6);
    d->updateButtonsForSelectionChange();
    EXPECT_EQ(d->lengthLineEdit->text(), QStringLiteral("12.000"));
    d->on_lengthLineEdit_editingFinished();
    const DoubleRect f = first->getBoundingBox();
    EXPECT_DOUBLE_EQ(f.maxX - f.minX, 12.0004);
    d->on_deleteBoardButton_clicked();
    // Works without selecting again, so the first deletion has to leave the remaining board as the
    // current one.
    d->on_deleteBoardButton_clicked();
    EXPECT_TRUE(d->model()->boards().isEmpty());
    EXPECT_EQ(d->boardFrame->title(), QStringLiteral("New Board Dimensions"));
    for (QToolButton* b : {d->prevBoardButton, d->nextBoardButton, d->deleteBoardButton, d->cloneBoardButton,
                           d->zoomToBoardButton})
        EXPECT_FALSE(b->isEnabled()) << qPrintable(b->objectName());
}

TEST_F(WorkspaceDialog, MenuKeysThresholdAndRotateMode)
{
    DXFWinDialog* d = open(drawing(QStringLiteral("m.dxf"), 1));
    ASSERT_NE(d, nullptr);
    // Collects the entries without separators. The caller owns the menu that createContextMenu
    // returns, so it is deleted here.
    const auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                out.append(a->text());
        delete menu;
        return out;
    };
    d->model()->selectAll(false);
    EXPECT_EQ(texts(d->createContextMenu()),
              (QStringList{"Select &All", "Toggle Grid", "&Save", "Save As..."}));
    const QList<DXFShape*> s = dxfShapes(*d->model());
    s[4]->setSelected(true);
    d->model()->deleteSelectedItems();
    // Selected again in the deleted list, where the menu has to offer the way back in place of the
    // deletion.
    s[4]->setSelected(true);
    const QStringList one = texts(d->createContextMenu());
    EXPECT_TRUE(one.contains(QStringLiteral("Restore from Deleted List")));
    EXPECT_FALSE(one.contains(QStringLiteral("Move to Deleted List")));

    // Thresholds: the box and the slider follow each other; cm preview, inch design.
    d->thresholdSlider->setValue(500);
    // The slider counts thousandths of the box's value: 500 is 0.5 and 0.125 is 125.
    EXPECT_DOUBLE_EQ(d->thresholdDoubleBox->value(), 0.5);
    EXPECT_DOUBLE_EQ(d->threshold(), 0.5);
    d->thresholdDoubleBox->setValue(0.125);
    EXPECT_EQ(d->thresholdSlider->value(), 125);
    d->previewUnitsCombo->setCurrentIndex(1);
    d->on_previewUnitsCombo_activated(1);
    // Changing the preview unit keeps the number and changes its meaning: 0.125 is now
    // centimetres, and the inch design gets 0.125 / 2.54, about 0.049.
    EXPECT_NEAR(d->thresholdInDesignUnits(), 0.125 / 2.54, 1e-12);

    // Escape leaves rotate mode and never closes the window.
    d->model()->selectAll(true);
    d->updateButtonsForSelectionChange();
    d->rotateButton->click();
    ASSERT_TRUE(d->view()->inRotate());
    EXPECT_FALSE(d->saveButton->isEnabled());
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(d->view()->inRotate());
    EXPECT_TRUE(d->isVisible());
    // With no mode left to leave, this Escape would close an ordinary QDialog, so the window has
    // to swallow it.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());

    // Control+Z in the list undoes one step.
    const qsizetype deleted = d->model()->deletedList()->childItems().size();
    d->list()->setFocus();
    // The count falls only if the deletion is still the latest step, so selecting and going in and
    // out of rotate mode must leave nothing to undo.
    QTest::keyClick(d->list(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d->model()->deletedList()->childItems().size(), deleted - 1);

    // Return in the X field applies the width once and moves the focus on.
    d->model()->selectAll(true);
    d->updateSelection();
    d->updateWorkingModelSize();
    d->activateWindow();
    d->xWorkingModelSizeEdit->setFocus();
    const double shown = d->xWorkingModelSizeEdit->text().toDouble();
    // Doubling a width of zero would ask for no change of scale.
    ASSERT_GT(shown, 0);
    d->xWorkingModelSizeEdit->setText(QString::number(2 * shown, 'f', 3));
    QTest::keyClick(d->xWorkingModelSizeEdit, Qt::Key_Return);
    EXPECT_EQ(d->scaleEdit->text(), QStringLiteral("2.000"));
    // Stands for the signal a line edit sends when it loses the focus, which must not apply the
    // width a second time after Return did.
    emit d->xWorkingModelSizeEdit->editingFinished();
    EXPECT_EQ(d->scaleEdit->text(), QStringLiteral("2.000")) << "the edit's end applies nothing more";
    EXPECT_TRUE(d->isVisible()) << "Return pressed no button";
}

TEST_F(WorkspaceDialog, SavingWritesTheWorkspaceBesideTheDrawingAndReadsItBack)
{
    // The folder's name contains the drawing's suffix as well, and the file has it in capitals:
    // replacing the first ".dxf" found in the path would point to another folder.
    QDir(dir.path()).mkdir(QStringLiteral("plans.dxf.old"));
    const QString drawn = drawing(QStringLiteral("plans.dxf.old/Plan.DXF"), 1);
    DXFWinDialog* d = open(drawn);
    ASSERT_NE(d, nullptr);
    const QByteArray dxf = fileBytes(drawn);
    d->menuSave();
    const QString dws = dir.filePath(QStringLiteral("plans.dxf.old/Plan.dws"));
    ASSERT_TRUE(QFileInfo::exists(dws)) << "only the file's suffix changes";
    EXPECT_EQ(fileBytes(drawn), dxf);
    EXPECT_EQ(d->fileName(), dws);
    const QByteArray saved = fileBytes(dws);
    // Saving again goes to the same file without asking.
    d->menuSave();
    // The list has not been cleared since the start, so it covers both saves: neither the first,
    // to a new file, nor the second, to the dialog's own file, may ask.
    EXPECT_TRUE(prompts.messages.isEmpty());

    // Reopened, saved again: the same bytes; the history came along.
    dialog = std::make_unique<DXFWinDialog>();
    ASSERT_TRUE(dialog->open(dws));
    dialog->menuSave();
    // Equal bytes mean that reading loses nothing that is saved and that saving adds nothing of
    // its own.
    EXPECT_EQ(fileBytes(dws), saved);

    // Save As appends the suffix, keeps one given, and asks before replacing.
    prompts.names = {dir.filePath(QStringLiteral("layout"))};
    dialog->menuSaveAs();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("layout.dws"))));
    prompts.names = {dir.filePath(QStringLiteral("layout.bak"))};
    dialog->menuSaveAs();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("layout.bak"))));
    const QByteArray bak = fileBytes(dir.filePath(QStringLiteral("layout.bak")));
    // The model is changed first, so that a write in spite of Cancel would show up as different
    // bytes.
    dialog->model()->selectAll(true);
    dialog->model()->deleteSelectedItems();
    prompts.names = {dir.filePath(QStringLiteral("layout.bak"))};
    // This answer stays set, so the question at the end of the test is cancelled too and the
    // workspace file keeps its bytes.
    prompts.answers[40] = 1; // "Cancel"
    dialog->menuSaveAs();
    EXPECT_EQ(prompts.messages.last(), 40);
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("layout.bak"))), bak) << "Cancel writes nothing";

    // A drawing whose workspace was saved before by someone else: the first save asks.
    dialog = std::make_unique<DXFWinDialog>();
    // This dialog comes from the drawing and has neither read nor written Plan.dws, so it may not
    // treat the existing file as its own.
    ASSERT_TRUE(dialog->open(drawn));
    prompts.messages.clear();
    dialog->menuSave();
    EXPECT_EQ(prompts.messages, QList<int>{40});
    EXPECT_EQ(fileBytes(dws), saved);
}

} // namespace
