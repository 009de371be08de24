/*
 * Checks which dialog the factory returns and what callers may do with it through the BitSelect
 * interface alone. The board's target text decides between the list and the tree dialog, and a
 * missing board gives the tree. The later tests run the same steps on both kinds, so deletion, OK
 * and Cancel have to behave alike whichever one a caller receives.
 */
#include "bits/dialogs/BitSelect.h"
#include "DialogFixture.h"
#include "bits/dialogs/BitSelectDialog.h"
#include "bits/dialogs/BitTreeDialog.h"

#include <QPointer>
#include <QTest>

using BitSelectCreate = DialogFixture;

TEST_F(BitSelectCreate, OnlyTheOlderLineGetsTheListDialog)
{
    struct Case {
        const char* target;
        bool list;
    };
    // The target has to match exactly: another letter case or a single space before or after it
    // already leads to the tree dialog, as does an empty target.
    const Case cases[] = {
        {"K/L/M", true},    {"k/l/m", false},    {"K/L/M ", false}, {" K/L/M", false},
        {"Tarvish", false}, {"Tarvish2", false}, {"", false},
    };
    for (const Case& c : cases) {
        Board board(QString::fromLatin1(c.target));
        std::unique_ptr<BitSelect> chooser(BitSelect::create(&board, 0, nullptr, QString()));
        EXPECT_EQ(dynamic_cast<BitSelectDialog*>(chooser.get()) != nullptr, c.list) << c.target;
        EXPECT_EQ(dynamic_cast<BitTreeDialog*>(chooser.get()) != nullptr, !c.list) << c.target;
    }
}

TEST_F(BitSelectCreate, NoBoardGivesTheTreeDialogWithItsTitle)
{
    std::unique_ptr<BitSelect> chooser(BitSelect::create(nullptr, 3, nullptr, QStringLiteral("Pick")));
    auto* tree = dynamic_cast<BitTreeDialog*>(chooser.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->windowTitle(), "Pick");
}

TEST_F(BitSelectCreate, DeletingThroughTheInterfaceDestroysTheDialog)
{
    Board older(QStringLiteral("K/L/M"));
    Board newer;
    for (Board* board : {&older, &newer}) {
        BitSelect* chooser = BitSelect::create(board, 0, nullptr, QString());
        // QPointer turns null when its QObject is destroyed. It therefore shows that deleting
        // through the BitSelect pointer, which is not a QObject pointer, destroys the complete
        // dialog.
        QPointer<QDialog> dialog = dynamic_cast<QDialog*>(chooser);
        ASSERT_FALSE(dialog.isNull());
        delete chooser;
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(BitSelectCreate, CancelLeavesTheBitUnusedAndOkMarksIt)
{
    Board older(QStringLiteral("K/L/M"));
    Board newer;
    for (Board* board : {&older, &newer}) {
        Bit* bit = stock(QStringLiteral("1/8\" Cutting"));
        bit->used = false;
        // Cancel runs before OK because OK leaves the bit marked as used; in the other order the
        // Cancel round would start from a mark it did not set.
        for (const bool ok : {false, true}) {
            std::unique_ptr<BitSelect> chooser(BitSelect::create(board, 0, nullptr, QString()));
            chooser->setBit(bit, BitSelect::PocketBit);
            QDialog* dialog = dynamic_cast<QDialog*>(chooser.get());
            const char* button = ok ? "OK" : "Cancel";
            // Has to be registered before exec(), which blocks until the dialog closes. The
            // visibility test skips a button with the right text that the dialog keeps hidden.
            onNextModal<QDialog>([button](QDialog* shown) {
                for (auto* b : shown->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String(button) && b->isVisible()) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
            });
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(chooser->exec(), ok ? 1 : 0);
            EXPECT_EQ(chooser->bit(), bit);
            EXPECT_EQ(bit->used, ok);
        }
        // The stock bit is looked up again for the second board, so the mark is removed here.
        bit->used = false;
    }
}
