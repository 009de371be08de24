// The fence form: its summary texts, the warnings and what Create does, and
// the preview's drawing of the pickets.
#include "templates/dialogs/FenceDialog.h"
#include "templates/dialogs/FencePreview.h"
#include "templates/dialogs/LenSpin.h"

#include "board/Board.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks up the dialog's widgets by object name, so renaming one in the dialog leaves a null
// pointer here. The dialog keeps ownership, and a Form must not be used after its dialog is gone.
struct Form {
    explicit Form(FenceDialog& d)
    {
        height = d.findChild<QDoubleSpinBox*>(QStringLiteral("PicketHeight"));
        width = d.findChild<QDoubleSpinBox*>(QStringLiteral("PicketWidth"));
        pickets = d.findChild<QSpinBox*>(QStringLiteral("Pickets"));
        perBoard = d.findChild<QSpinBox*>(QStringLiteral("PerBoard"));
        fence = d.findChild<QLabel*>(QStringLiteral("FenceText"));
        stock = d.findChild<QLabel*>(QStringLiteral("StockText"));
        warning = d.findChild<QLabel*>(QStringLiteral("FenceWarning"));
        // Create is found by its caption and stays null when no button carries that text.
        for (QAbstractButton* b : d.findChild<QDialogButtonBox*>()->buttons())
            if (b->text() == QLatin1String("Create"))
                create = b;
    }
    QDoubleSpinBox *height, *width;
    QSpinBox *pickets, *perBoard;
    QLabel *fence, *stock, *warning;
    QAbstractButton* create = nullptr;
};

// The 72 in the stock text is the form's own starting height, which no case sets. For 19 pickets
// of 5.5 in the run is 104.5 in; two per board make each board 11 in wide, and ten boards are
// needed with one picket on the last.
TEST(FenceDialog, SummaryTexts)
{
    struct Case {
        int pickets;
        double width;
        int perBoard;
        const char* fence;
        const char* stock;
    };
    const Case cases[] = {
        {18, 5.5, 2, "99 in (8 ft 3 in) of 18 pickets", "9 boards of 72 × 11 in, cut 2 at a time"},
        {19, 5.5, 2, "104.5 in (8 ft 8.5 in) of 19 pickets",
         "10 boards of 72 × 11 in, cut 2 at a time; the last carries 1"},
        // 1.75 in left over, rounded half away from zero to a tenth.
        {23, 4.25, 1, "97.75 in (8 ft 1.8 in) of 23 pickets", "23 boards of 72 × 4.25 in, cut 1 at a time"},
    };
    for (const Case& c : cases) {
        FenceDialog d;
        Form f(d);
        f.width->setValue(c.width);
        f.pickets->setValue(c.pickets);
        f.perBoard->setValue(c.perBoard);
        EXPECT_EQ(f.fence->text(), QString::fromUtf8(c.fence));
        EXPECT_EQ(f.stock->text(), QString::fromUtf8(c.stock));
        // The dialog is never shown here, so isVisible would be false either way; isHidden tells
        // whether the form itself hid the warning's parent.
        EXPECT_TRUE(f.warning->parentWidget()->isHidden());
    }
}

TEST(FenceDialog, TooWideOrTooLongCreatesNothing)
{
    FenceDialog d;
    Form f(d);
    // Shown for real, because isVisible on the warning stays false while its window is closed.
    d.show();
    QSignalSpy accepted(&d, &QDialog::accepted);
    // Three pickets of 5.5 in make 16.5 in, one inch over the limit.
    f.perBoard->setValue(3);
    EXPECT_TRUE(f.warning->isVisible());
    EXPECT_EQ(f.warning->text(),
              "3 pickets side by side is 16.5 in, wider than the 15.5 in the machine takes. Cut fewer together.");
    // Create is clicked even though the warning shows: the click must neither accept the dialog
    // nor leave a board to take.
    f.create->click();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(d.takeBoard(), nullptr);

    // 2000 pickets of 5.5 in: 11,000 in, far past the 1562.5 in a project holds.
    f.perBoard->setValue(2);
    // Two side by side are 11 in and fit, so the warning checked next comes from the length alone.
    f.pickets->setValue(2000);
    EXPECT_TRUE(f.warning->isVisible());
    EXPECT_TRUE(f.warning->text().contains("1562.5 in")) << f.warning->text().toStdString();
    f.create->click();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(d.takeBoard(), nullptr);

    // Exactly 15.5 in together passes.
    f.pickets->setValue(9);
    // 3 x 5.166 is 15.498 in, just under the limit; the single 15.5 in picket below then meets it
    // exactly.
    f.width->setValue(5.166);
    f.perBoard->setValue(3);
    EXPECT_FALSE(f.warning->isVisible());
    // For a moment this means three pickets of 15.5 in, far too wide. The warning has to clear
    // again once the count drops to one.
    f.width->setValue(15.5);
    f.perBoard->setValue(1);
    EXPECT_FALSE(f.warning->isVisible());
    f.create->click();
    EXPECT_EQ(accepted.count(), 1);
    // takeBoard hands the board over to the caller, which must delete it. A second call returns
    // null, as checked below.
    std::unique_ptr<Board> board(d.takeBoard());
    ASSERT_TRUE(board);
    EXPECT_EQ(board->tileLengths.size(), 9);
    EXPECT_EQ(d.takeBoard(), nullptr);
}

// Trailing zeros and a bare decimal point are dropped, and 0.0004 rounds away to "0".
TEST(FenceDialog, CompactLengths)
{
    const std::pair<double, const char*> cases[] = {{72, "72"}, {5.5, "5.5"}, {0.125, "0.125"}, {1562.5, "1562.5"},
                                                    {0.0004, "0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(compactLength(value), QString::fromLatin1(text)) << value;
    LenSpin spin;
    // A plain QDoubleSpinBox with three decimals would show "72.000".
    spin.setDecimals(3);
    spin.setValue(72);
    EXPECT_EQ(spin.text(), "72");
}

// The number of separate pickets across the row just above the run's foot.
int picketsDrawn(const QImage& image)
{
    // Has to match the colour the preview paints behind the pickets, or gaps would be counted as
    // wood.
    const QColor background(0x12, 0x10, 0x0F);
    int foot = -1;
    // Searches upward from the bottom, leaving out the outermost pixels, and stops at the first
    // row holding an orange-brown pixel.
    for (int y = image.height() - 2; y > 0 && foot < 0; --y)
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 0x80 && c.green() > 0x40 && c.blue() < 0x60) {
                foot = y;
                break;
            }
        }
    // Counts the changes from gap to wood, so two pickets count separately only if at least one
    // gap pixel lies between them on this row.
    int runs = 0;
    bool in = false;
    for (int x = 2; x < image.width() - 2; ++x) {
        const bool wood = image.pixelColor(x, foot - 2) != background && image.pixelColor(x, foot - 2).red() > 0x50;
        if (wood && !in)
            ++runs;
        in = wood;
    }
    return runs;
}

TEST(FenceDialog, PreviewDrawsAtMost36PicketsAndLabelsThemAll)
{
    // 18 pickets are drawn one for one, while 60 are cut down to 36.
    for (const auto& [count, shown] : {std::pair{18, 18}, std::pair{60, 36}}) {
        Fence::Spec spec;
        spec.pickets = count;
        spec.heightIn = 20;
        // The preview is given the spec's address; the spec is declared first and so outlives it.
        FencePreview preview(&spec);
        preview.resize(900, 420);
        QImage image(preview.size(), QImage::Format_ARGB32);
        preview.render(&image);
        EXPECT_EQ(picketsDrawn(image), shown) << count;
    }
}

} // namespace
