// The template cards and tile icons, painted into images and sampled.
#include "PickerFixture.h"

#include "templates/dialogs/TemplateCardDelegate.h"
#include "templates/dialogs/TemplateGalleryDialog.h"

#include "widgets/HbTheme.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QStandardItemModel>

using namespace PickerFixture;

namespace {

// Paints one card of a 170 x 172 item at the origin of a grey image.
QImage card(const QString& title, int kind, const QPixmap& picture, bool selected, QSize size = QSize(170, 172))
{
    QStandardItemModel model;
    auto* item = new QStandardItem(title);
    item->setData(kind, Qt::UserRole);
    item->setData(QStringLiteral("Sign · 12 × 8 in"), Qt::UserRole + 1);
    if (!picture.isNull())
        item->setData(picture, Qt::UserRole + 2);
    model.appendRow(item);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.font = QApplication::font();
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    TemplateCardDelegate().paint(&p, option, model.index(0, 0));
    p.end();
    return image;
}

class Tiles : public ::testing::Test {
protected:
    void TearDown() override { HbTheme::apply(HbTheme::Light); }
};

TEST_F(Tiles, CardSizeFollowsTheGrid)
{
    TemplateCardDelegate delegate;
    QListWidget list;
    QStyleOptionViewItem option;
    option.widget = &list;
    EXPECT_EQ(delegate.sizeHint(option, {}), QSize(170, 172));
    list.setGridSize(QSize(148, 162));
    EXPECT_EQ(delegate.sizeHint(option, {}), QSize(148, 162));
    option.widget = nullptr;
    EXPECT_EQ(delegate.sizeHint(option, {}), QSize(170, 172));
}

TEST_F(Tiles, FrameColoursFollowTheThemeAtPaintTime)
{
    // The card frame along y = 5.5 fills pixel row 5; the card and the
    // picture area take the theme's fills.
    HbTheme::apply(HbTheme::Dark);
    QImage dark = card("Welcome", 0, {}, false);
    EXPECT_EQ(dark.pixelColor(80, 5), QColor(0x41, 0x40, 0x42));
    EXPECT_EQ(dark.pixelColor(80, 140), QColor(0x25, 0x26, 0x26));
    EXPECT_EQ(dark.pixelColor(80, 60), QColor(0, 0, 0));
    HbTheme::apply(HbTheme::Light);
    QImage light = card("Welcome", 0, {}, false);
    EXPECT_EQ(light.pixelColor(80, 5), QColor(0x94, 0xB3, 0xCF));
    EXPECT_EQ(light.pixelColor(80, 140), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(light.pixelColor(80, 60), QColor(0xFF, 0xFF, 0xFF));
}

TEST_F(Tiles, ASelectedCardHasTheWideBlueFrame)
{
    const QImage plain = card("Welcome", 0, {}, false);
    const QImage selected = card("Welcome", 0, {}, true);
    // The frame runs along y = 5.5: a 1-px pen covers pixel row 5 alone, a
    // 2-px one row 5 and half of rows 4 and 6.
    EXPECT_EQ(selected.pixelColor(80, 5), QColor(0x3E, 0x85, 0xCD));
    EXPECT_NE(selected.pixelColor(80, 4), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(plain.pixelColor(80, 5), QColor(0x94, 0xB3, 0xCF));
    EXPECT_EQ(plain.pixelColor(80, 4), QColor(0x80, 0x80, 0x80));
}

TEST_F(Tiles, ThePictureFitsInsideItsArea)
{
    // A 400 x 100 picture in the 143 x 104 area less 8: 135 x 33.75, centred.
    QPixmap red(400, 100);
    red.fill(Qt::red);
    const QImage image = card("Welcome", 0, red, false);
    EXPECT_EQ(image.pixelColor(80, 65), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(80, 40), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(16, 65), QColor(Qt::red));
}

// The rightmost column that holds text-coloured ink in a band of rows.
int inkRight(const QImage& image, int y0, int y1, QColor ink)
{
    int right = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAbs(image.pixelColor(x, y).red() - ink.red()) < 40 && image.pixelColor(x, y).alpha() == 255 &&
                qAbs(image.pixelColor(x, y).green() - ink.green()) < 40)
                right = std::max(right, x);
    return right;
}

TEST_F(Tiles, ALongTitleIsElidedOnACardAndWrapsOnTheStoreTile)
{
    const QString longTitle = QStringLiteral("A very long template name that goes on and on past the card");
    const QImage ordinary = card(longTitle, 0, {}, false);
    // The title line (y 125.5 to 142.5) keeps within the card's text margin.
    const int right = inkRight(ordinary, 126, 142, QColor(0x11, 0x10, 0x0E));
    EXPECT_GT(right, 20);
    EXPECT_LE(right, 170 - 5 - 9);
    const QImage store = card(longTitle, TemplateCardDelegate::StoreTile, {}, false);
    // The store tile's title starts under the logo (y 81.5) and takes two lines.
    int lines = 0;
    bool inLine = false;
    for (int y = 82; y < 130; ++y) {
        const bool ink = inkRight(store, y, y + 1, QColor(0x11, 0x10, 0x0E)) >= 0;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    EXPECT_GE(lines, 2);
}

TEST_F(Tiles, IconSizesAndTheBlankBoard)
{
    const QPalette palette;
    EXPECT_EQ(TemplateGalleryDialog::iconFor(TemplateInfo(), palette, 0, -5).availableSizes().value(0),
              QSize(192, 144));
    const QImage blank = TemplateGalleryDialog::iconFor(TemplateInfo(), palette, 128, 96).pixmap(128, 96).toImage();
    // The face (12.8, 12.8, 102.4, 60.8) with its grain from #E2A96E to
    // #C88B52, and under it the 9.6-px edge in #A87242.
    EXPECT_EQ(blank.pixelColor(5, 5).alpha(), 0);
    const QColor middle = blank.pixelColor(64, 43);
    EXPECT_NEAR(middle.red(), (0xE2 + 0xC8) / 2, 6);
    EXPECT_NEAR(middle.green(), (0xA9 + 0x8B) / 2, 6);
    EXPECT_EQ(blank.pixelColor(64, 78), QColor(0xA8, 0x72, 0x42));
    EXPECT_EQ(blank.pixelColor(64, 88).alpha(), 0);
    EXPECT_EQ(blank.pixelColor(10, 43).alpha(), 0);
    EXPECT_EQ(blank.pixelColor(117, 43).alpha(), 0);

    // A template with a project but no picture: the "No preview" plate.
    TemplateInfo real;
    real.projectPath = QStringLiteral("/nowhere/x.tvn");
    QPalette p;
    p.setColor(QPalette::AlternateBase, QColor(0x10, 0x20, 0x30));
    const QImage plate = TemplateGalleryDialog::iconFor(real, p, 192, 144).pixmap(192, 144).toImage();
    EXPECT_EQ(plate.pixelColor(20, 20), QColor(0x10, 0x20, 0x30));

    // A picture: scaled to fit, centred, the rest transparent; the same
    // picture in the selected mode.
    const QIcon icon = TemplateGalleryDialog::iconFromImage(picture(200, 50, Qt::blue), palette, 100, 100);
    const QImage fitted = icon.pixmap(100, 100).toImage();
    EXPECT_EQ(fitted.pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_EQ(fitted.pixelColor(50, 30).alpha(), 0);
    EXPECT_EQ(icon.pixmap(QSize(100, 100), QIcon::Selected).toImage(), fitted);
}

} // namespace
