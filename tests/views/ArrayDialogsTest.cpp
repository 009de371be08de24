// The copy array dialog's offsets, modes and preview notices, and the value
// entry popup's placement, variables and validation.
#include "views/dialogs/BoardArrayEntry.h"
#include "views/dialogs/EntryDialog.h"
#include "views/dialogs/OffsetDialog.h"

#include "board/Board.h"
#include "board/BoardCarvingSteps.h"
#include "board/BoardEditorLauncher.h"
#include "board/BoardRenderService.h"
#include "carving/Carving.h"
#include "constraints/ConsValue.h"
#include "core/Fio.h"
#include "support/NullRenderService.h"
#include "support/TestOutlines.h"
#include "widgets/ConstraintVariables.h"
#include "widgets/FractionEdit.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The variable directory the constraint system offers the entry fields.
class Variables : public ConstraintVariables {
public:
    // Installs the object as the one instance the entry fields look names up through, so it must
    // exist before a popup is asked about a variable.
    Variables() { setInstance(this); }
    ~Variables() override
    {
        // The instance is cleared before the values are deleted, so no lookup can come through it
        // to a freed value.
        setInstance(nullptr);
        qDeleteAll(values);
    }
    ConsValue* global(const QString& name) override
    {
        // A linear search in order of creation: the first value with the name wins, and an unknown
        // name gives null.
        for (ConsValue* v : values)
            if (v->name == name)
                return v;
        return nullptr;
    }
    ConsValue* global(const QString& name, Dim value, bool fixed) override
    {
        // Appends without looking for an existing value of that name; a duplicate would stay
        // hidden behind the earlier one in the lookup above. The directory owns the value and
        // deletes it in its destructor.
        values.append(new ConsValue(value, fixed));
        values.last()->name = name;
        return values.last();
    }
    QString name(const ConsValue* v) const override { return v->name; }
    Dim value(const ConsValue* v) const override { return v->value; }
    QList<ConsValue*> values;
};

using Copies = QList<OffsetDialog::CopyInfo>;

// Builds the list type copyList() returns, so that EXPECT_EQ compares the number of copies and
// their order as well as the offsets.
Copies copies(std::initializer_list<std::pair<int, int>> list)
{
    Copies out;
    for (auto [x, y] : list)
        out.append({x, y});
    return out;
}

} // namespace

TEST(CopyArray, GridOffsets)
{
    OffsetDialog d(nullptr);
    d.setPreviewSize(0, 0, 10);
    // Counts include the original and spacings are multiples of the preview size: 3 across at
    // spacing 2 on a size of 10 gives two copies, at 20 and 40.
    d.setParams(3, 0, 2, 0, 0, false, false, false, 0, 0, 0);
    EXPECT_EQ(d.copyList(), copies({{20, 0}, {40, 0}}));
    d.hReverseCheckbox->setChecked(true);
    EXPECT_EQ(d.copyList(), copies({{-20, 0}, {-40, 0}}));

    // The indent is a share of the size too: 0.5 of 10 shifts a row by 5. With the first flag set
    // the shift alternates, so the second copy is back at x 0.
    d.setParams(0, 3, 0, 1, 0.5, true, false, false, 0, 0, 0);
    EXPECT_EQ(d.copyList(), copies({{5, 10}, {0, 20}}));
    // Without alternation the indent adds up row by row, 5 and then 10, and the third flag turns
    // the rows towards negative y.
    d.setParams(0, 3, 0, 1, 0.5, false, false, true, 0, 0, 0);
    EXPECT_EQ(d.copyList(), copies({{5, -10}, {10, -20}}));

    // One by one is a valid array that adds nothing: the list is empty, yet OK stays enabled.
    // Counts of zero below disable it, so an empty list alone doesn't tell the two apart.
    d.setParams(1, 1, 2, 2, 0, false, false, false, 0, 0, 0);
    EXPECT_TRUE(d.copyList().isEmpty());
    EXPECT_TRUE(d.buttonOk->isEnabled());
    d.setParams(0, 0, 2, 2, 0, false, false, false, 0, 0, 0);
    EXPECT_FALSE(d.buttonOk->isEnabled());
}

TEST(CopyArray, RingOffsets)
{
    OffsetDialog d(nullptr);
    d.setPreviewSize(0, 0, 10);
    // Four places on a ring of diameter 2 times 10 have a radius of 10. The original at (0, 0) is
    // one of them and the centre lies at (0, 10), so quarter turns give (10, 10), (0, 20) and
    // (-10, 10).
    d.setParams(0, 0, 0, 0, 0, false, false, false, 4, 2, 0);
    EXPECT_EQ(d.copyList(), copies({{10, 10}, {0, 20}, {-10, 10}}));
    // A ring of one holds just the original, and a ring without a diameter has nowhere to put its
    // copies; both give an empty list.
    d.setParams(0, 0, 0, 0, 0, false, false, false, 1, 2, 0);
    EXPECT_TRUE(d.copyList().isEmpty());
    d.setParams(0, 0, 0, 0, 0, false, false, false, 4, 0, 0);
    d.cDiameterBox->setValue(0, 3);
    EXPECT_TRUE(d.copyList().isEmpty());
}

TEST(CopyArray, OffsetsBeyondBoardCoordinatesAreRefused)
{
    OffsetDialog d(nullptr);
    // The first offset would be 30 times 100000000, or 3000000000, which is past the 2147483647 a
    // 32-bit int can hold. The dialog then offers no copies and disables OK.
    d.setPreviewSize(0, 0, 100000000);
    d.setParams(3, 0, 30, 0, 0, false, false, false, 0, 0, 0);
    EXPECT_TRUE(d.copyList().isEmpty());
    EXPECT_FALSE(d.buttonOk->isEnabled());
}

TEST(CopyArray, PreviewObjectRaisesSmallerValues)
{
    OffsetDialog d(nullptr);
    d.setPreviewSize(0, 0, 10);
    d.setParams(2, 2, 1, 5, 0, false, false, false, 0, 1, 0);
    // An object 30 wide against a preview size of 10 needs a horizontal spacing of at least 3, so
    // the 1 is raised. Values are raised but not lowered: the vertical 5 stays, although 15 high
    // would need less.
    d.addPreviewObject(0, 0, 30, 15);
    EXPECT_DOUBLE_EQ(d.hSpacing(), 3);
    EXPECT_DOUBLE_EQ(d.vSpacing(), 5); // already larger
    EXPECT_DOUBLE_EQ(d.cDiameter(), 9);
}

TEST(CopyArray, GroupsExcludeEachOtherAndEveryChangeIsAnnounced)
{
    OffsetDialog d(nullptr);
    QSignalSpy spy(&d, &OffsetDialog::paramsChanged);
    d.hCheckbox->setChecked(true);
    // At least one signal is asked for, not exactly one, since a single change may reach the
    // dialog through several widgets.
    EXPECT_GE(spy.count(), 1);
    d.cCheckbox->setChecked(true);
    EXPECT_FALSE(d.hCheckbox->isChecked());
    EXPECT_FALSE(d.hCountBox->isEnabled());
    EXPECT_TRUE(d.cCountBox->isEnabled());
    // From here on the vertical group is the checked one and the ring is off, yet the change to
    // the ring's indent further down must still be announced.
    d.vCheckbox->setChecked(true);
    EXPECT_FALSE(d.cCheckbox->isChecked());
    spy.clear();
    d.vCountBox->setValue(4);
    EXPECT_GE(spy.count(), 1);
    spy.clear();
    d.cIndentBox->setValue(10);
    EXPECT_GE(spy.count(), 1);
    spy.clear();
    d.vSpacingBox->setText(QStringLiteral("1 1/2"));
    EXPECT_GE(spy.count(), 1);
    // The signal carries the copies themselves: a vertical count of 4, less the original, makes 3.
    EXPECT_EQ(spy.last().at(0).value<Copies>().size(), 3);
}

TEST(ValueEntry, PlacementVariablesAndValidation)
{
    QWidget parent;
    // The popup sits with its bottom edge at the given point. At y 10 a height of 22 would put its
    // top at -12, so it is held at 0; at y 100 there is room and the top is 100 less the height.
    EntryDialog top(&parent, QPoint(50, 10));
    EXPECT_EQ(top.height(), 22);
    EXPECT_EQ(top.y(), 0);
    EntryDialog lower(&parent, QPoint(50, 100));
    EXPECT_EQ(lower.y(), 100 - lower.height());
    EXPECT_EQ(EntryDialog::wflags, Qt::WindowFlags(0x809));

    // Declared before the popup that uses it, so that popup is destroyed first, while the
    // directory is still installed.
    Variables variables;
    ConsValue* gap = variables.global(QStringLiteral("gapWidth"), 64, false);
    EntryDialog d(&parent, QPoint(0, 100));
    d.entryBox->setText(QStringLiteral("gapWidth"));
    // A variable's name is refused as text until allowVars(true), even though the directory knows
    // it.
    EXPECT_FALSE(d.isValid());
    d.allowVars(true);
    d.entryBox->setText(QStringLiteral("gapWidth"));
    EXPECT_TRUE(d.isValid());
    EXPECT_EQ(d.getVar(), gap);

    d.setValue(gap, 0.5, 3, 0, 100);
    EXPECT_EQ(d.entryBox->text(), QStringLiteral("gapWidth"));
    // This value has no name, so the field falls back to showing the number, and getValue() reads
    // 0.75 back from it.
    ConsValue fixedValue(0.75, true);
    d.setValue(&fixedValue, 0.75, 3, 0, 100);
    EXPECT_NE(d.entryBox->text(), QStringLiteral("gapWidth"));
    EXPECT_DOUBLE_EQ(d.getValue(), 0.75);
}

TEST(ValueEntry, ReturnAcceptsOnlyAcceptableText)
{
    QWidget parent;
    EntryDialog d(&parent, QPoint(0, 100));
    d.setValue(1.5, 3, 0, 10);
    // exec() blocks in its own event loop, so the keys are queued beforehand and sent once that
    // loop runs. The first Return must leave the popup open; the second closes it with 2 1/2,
    // inside the range of 0 to 10.
    QTimer::singleShot(0, [&] {
        d.entryBox->setText(QStringLiteral("abc"));
        QTest::keyClick(d.entryBox, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        d.entryBox->setText(QStringLiteral("2 1/2"));
        QTest::keyClick(d.entryBox, Qt::Key_Return);
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(d.isValid());
    EXPECT_DOUBLE_EQ(d.getValue(), 2.5);
}

namespace {

// A board of one figure with the window's "Copy Array" dialog installed.
class CopyArrayCommand : public ::testing::Test {
protected:
    // The board is a member and so exists before this body runs; the figure is added after the
    // render service and the dialog's launcher are in place.
    CopyArrayCommand()
    {
        BoardRenderService::setInstance(&renderService);
        BoardArrayEntry::install();
        figure = TestOutlines::rectangle(board.get(), 0, 40, 40, 128, 64);
    }
    ~CopyArrayCommand() override
    {
        // The board goes first, while the render service is still installed. The launcher and the
        // service are static, so they are reset to keep them from reaching into later tests.
        board.reset();
        BoardEditorLauncher::arrayDialog = nullptr;
        BoardRenderService::setInstance(nullptr);
    }

    // Writes the whole board to memory, so that two states can be compared byte for byte; a failed
    // save gives a marker text instead.
    QByteArray saved() const
    {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        return board->save(&fio) ? out : QByteArray("unsaved");
    }
    int carvings() const { return int(board->rootList(0).size()); }

    // Runs the command and, once its dialog shows, hands it to `leave`.
    bool run(const std::function<void(OffsetDialog*)>& leave)
    {
        bool seen = false;
        QTimer answer;
        // arrayCopies() blocks while its dialog is open, so a timer looks for the dialog every 20
        // ms. `seen` is set before `leave` runs, which keeps a later tick from handing over the
        // dialog a second time.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<OffsetDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            seen = true;
            leave(dialog);
        });
        answer.start(20);
        // A way that did not close it: the test ends the run itself.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->done(QDialog::Rejected);
        });
        guard.start(3000);
        BoardCarving::arrayCopies(board.get(), {figure});
        // A single-shot timer is inactive once it has fired, so an active guard means that `leave`
        // closed the dialog and the three seconds did not run out.
        const bool closedInTime = guard.isActive();
        return seen && closedInTime;
    }

    NullRenderService renderService;
    std::unique_ptr<Board> board =
        std::make_unique<Board>(64, 768, 512, 48, Board::Inches, QString(), false, false, false, false);
    // A plain pointer the fixture doesn't delete; it must not be used after the board is reset.
    Carving* figure = nullptr;
};

} // namespace

// Opened on a carving that has no array yet, the dialog starts as a row of
// two side by side, and OK takes exactly that.
TEST_F(CopyArrayCommand, AFirstArrayAcceptsTheValuesItOpensWith)
{
    bool okEnabled = false;
    ASSERT_TRUE(run([&](OffsetDialog* d) {
        okEnabled = d->buttonOk->isEnabled();
        EXPECT_TRUE(d->hCheckbox->isChecked());
        EXPECT_EQ(d->hCountBox->value(), 2);
        EXPECT_FALSE(d->vCheckbox->isChecked());
        EXPECT_FALSE(d->cCheckbox->isChecked());
        // The spacing the carving's width gave (128 units at 64 per inch).
        EXPECT_DOUBLE_EQ(d->hSpacing(), 2.0);
        QTest::mouseClick(d->buttonOk, Qt::LeftButton, {}, d->buttonOk->rect().center());
    }));
    EXPECT_TRUE(okEnabled);
    // The count of 2 includes the figure itself, so one copy is made.
    EXPECT_EQ(figure->mirrorCopies.size(), 1);
    EXPECT_TRUE(figure->arrayParams);
}

// Cancel, Escape and the window's close leave the board as it was.
TEST_F(CopyArrayCommand, EveryOtherWayOutLeavesTheBoardAsItWas)
{
    const QByteArray before = saved();
    const int count = carvings();
    enum Way { CancelButton, Escape, WindowClose };
    // The three ways run one after another on the same board and are compared with the same first
    // state, so a trace left by one also fails those after it.
    for (const Way way : {CancelButton, Escape, WindowClose}) {
        SCOPED_TRACE(int(way));
        EXPECT_TRUE(run([&](OffsetDialog* d) {
            switch (way) {
            case CancelButton:
                QTest::mouseClick(d->buttonCancel, Qt::LeftButton, {}, d->buttonCancel->rect().center());
                break;
            case Escape:
                // The key goes to the widget with the focus, as a real one would, and has to find
                // its way up to the dialog; without a focus widget the dialog gets it directly.
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
                break;
            case WindowClose: d->close(); break;
            }
        }));
        EXPECT_EQ(carvings(), count);
        EXPECT_TRUE(figure->mirrorCopies.isEmpty());
        EXPECT_FALSE(figure->arrayParams);
        EXPECT_EQ(saved(), before);
    }
}

// The custom feather and draft popups open at the values their actions'
// default texts give ("Feather: Custom", "Draft: Custom": 0), and a Return in
// the field accepts those as they stand.
TEST(ValueEntry, TheCustomPopupsAcceptTheirOpeningValues)
{
    // The draft row opens at 0 although its range starts at 1, so Return must accept an opening
    // value that lies below the minimum.
    const struct {
        const char* label;
        int decimals;
        double min, max;
    } rows[] = {{"feather", 3, 0, 1}, {"draft", 0, 1, 32}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        QWidget parent;
        EntryDialog d(&parent, QPoint(0, 100));
        d.setValue(0, row.decimals, row.min, row.max);
        QTimer::singleShot(0, [&] { QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return); });
        QTimer guard;
        guard.setSingleShot(true);
        // 2 is neither Accepted (1) nor Rejected (0), so a popup that Return failed to close shows
        // up as a result of its own.
        QObject::connect(&guard, &QTimer::timeout, [&] { d.done(2); });
        guard.start(3000);
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(d.getValue(), 0.0);
    }
}
