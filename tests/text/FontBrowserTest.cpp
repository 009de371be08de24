// The font browser: the catalogue list and its status line, the pictures from
// the preview sheet, the live preview against the web font service's
// stand-in, adding families, and the preview font leaving with the dialog.
#include "text/FontBrowserDialog.h"

#include "WebServiceProcess.h"
#include "core/TykSettings.h"
#include "core/FontInstaller.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace fontbrowsertest {

namespace {

// File names are appended to this with a plain +, so the trailing slash has to stay.
const QString DejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
const QString ShowingLine = QStringLiteral("Showing the first 600 matches \u2014 narrow with search or a category.");

// A catalogue text of the given families, each "family<TAB>category".
QByteArray catalogText(const QList<QPair<QString, int>>& families)
{
    // The header starts with "#" yet also holds a tab, so it reaches the reader looking much like
    // an entry. The expected totals rely on it being skipped: 700 families must give 700 entries,
    // not 701.
    QByteArray text = "# family\tcategory\n";
    // The order of the list matters. A family's position becomes its index in the catalogue, and
    // that index picks its picture: the third family gets index 2 and so cell 2 of the sheet.
    for (const auto& f : families)
        text += f.first.toUtf8() + '\t' + QByteArray::number(f.second) + '\n';
    return text;
}

// The rows from top to bottom, so a comparison with a QStringList checks the order as well as the
// names.
QStringList listed(const FontBrowserDialog& d)
{
    QStringList families;
    for (int row = 0; row < d.familyList->count(); ++row)
        families.append(d.familyList->item(row)->text());
    return families;
}

QImage iconImage(const QIcon& icon)
{
    // 64 x 32 is the size of one sheet cell, so the pixels can be compared one for one. RGB32
    // pixels read back with full alpha, which lets them be compared directly with qRgb() values,
    // and two icons converted this way can be compared as whole images.
    return icon.pixmap(QSize(64, 32)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The TrueType file at `path` with its naming table replaced, so that it
// registers under a family no other font on the machine has.
QByteArray renamedFont(const QString& path, const QString& family)
{
    // Returns an empty array if the file cannot be opened or has no naming table.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = file.readAll();
    // TrueType numbers are big-endian. Both helpers ask the array for its data pointer on each
    // call, so they stay valid after the array has grown and moved.
    const auto u16 = [&](int at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto put32 = [&](int at, quint32 v) { qToBigEndian<quint32>(v, font.data() + at); };

    // The numbers are the name ids of the TrueType naming table, in ascending order as the format
    // wants them. Id 6 is the PostScript name, which may not hold spaces: "Hobbel Preview Lato"
    // becomes "HobbelPreviewLato".
    const QList<QPair<quint16, QString>> names{{1, family},
                                               {2, QStringLiteral("Regular")},
                                               {3, family + QStringLiteral(" Regular")},
                                               {4, family},
                                               {6, QString(family).remove(QLatin1Char(' '))}};
    QByteArray strings;
    // A 6-byte header and 12 bytes for each record: 66 bytes for the five names.
    QByteArray table(6 + 12 * names.size(), '\0');
    qToBigEndian<quint16>(0, table.data());
    qToBigEndian<quint16>(quint16(names.size()), table.data() + 2);
    // The offset of the string storage. The table holds just its header and records at this point,
    // so its size is that offset (66). This must be written before the strings are appended.
    qToBigEndian<quint16>(quint16(table.size()), table.data() + 4);
    for (int i = 0; i < names.size(); ++i) {
        // The names are stored as UTF-16 with the high byte first, two bytes for each QChar.
        QByteArray utf16;
        for (const QChar c : names.at(i).second) {
            utf16 += char(c.unicode() >> 8);
            utf16 += char(c.unicode() & 0xff);
        }
        char* record = table.data() + 6 + 12 * i;
        // Platform 3, encoding 1 and language 0x0409 mark a Windows Unicode name in US English.
        // Then come the name id, the length in bytes and the offset within the string storage. The
        // offset is read before this name is appended: a 19-letter family takes 38 bytes at offset
        // 0, "Regular" 14 bytes at offset 38, and the third name starts at 52.
        const quint16 fields[6] = {3, 1, 0x0409, names.at(i).first, quint16(utf16.size()), quint16(strings.size())};
        for (int f = 0; f < 6; ++f)
            qToBigEndian<quint16>(fields[f], record + 2 * f);
        strings += utf16;
    }
    table += strings;

    // Tables start at multiples of four, so the file is padded before its size is used as the new
    // table's offset.
    while (font.size() % 4)
        font += '\0';
    // The table count is at byte 4. The directory starts at byte 12 with 16 bytes a record: tag,
    // checksum, offset and length, hence the + 8 and + 12 below.
    const int numTables = u16(4);
    for (int t = 0; t < numTables; ++t) {
        const int record = 12 + 16 * t;
        if (font.mid(record, 4) == "name") {
            // The new table goes at the end of the file, so no other table moves and no other
            // record needs a new offset. The offset must be taken before the append. The old
            // table's bytes stay in the file with nothing pointing to them.
            put32(record + 8, quint32(font.size()));
            put32(record + 12, quint32(table.size()));
            font += table;
            return font;
        }
    }
    return {};
}

// The font database also lists fonts this process registered itself, so this sees preview fonts
// and downloaded ones as well as the system's.
bool familyInstalled(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// A new dialog for each test, already holding the shipped catalogue and sheet. Tests that need
// known data replace them through readCatalog() and setPreviewSheet().
class FontBrowser : public ::testing::Test {
protected:
    void SetUp() override { dialog = std::make_unique<FontBrowserDialog>(); }
    std::unique_ptr<FontBrowserDialog> dialog;
};

TEST_F(FontBrowser, TheDialogOpensOnTheShippedCatalogue)
{
    FontBrowserDialog& d = *dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Get More Fonts"));
    EXPECT_EQ(d.size(), QSize(420, 520));
    EXPECT_EQ(d.categoryBox->count(), 9);
    // The item data is the category number, one less than the position: -1 at the top filters
    // nothing out, and position 8 holds category 7. Code that wants a category should look it up
    // with findData(), not by position.
    EXPECT_EQ(d.categoryBox->itemData(0).toInt(), -1);
    EXPECT_EQ(d.categoryBox->itemText(8), QStringLiteral("Decorative"));
    EXPECT_EQ(d.categoryBox->itemData(8).toInt(), 7);
    EXPECT_EQ(d.previewLabel->text(), QStringLiteral("Select a font to preview it"));
    EXPECT_TRUE(d.addButton->isDefault());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);

    // Installed families (the shipped Roboto and Open Sans) are left out.
    ASSERT_FALSE(d.catalog.isEmpty());
    // The list stops at 600 rows, so this holds only while the shipped catalogue leaves at most
    // 600 families to add.
    EXPECT_EQ(d.familyList->count(), d.catalog.size());
    EXPECT_EQ(d.statusLabel->text(), QStringLiteral("%1 fonts available to add.").arg(d.catalog.size()));
    for (const FontBrowserDialog::CatalogEntry& entry : d.catalog)
        EXPECT_FALSE(familyInstalled(entry.family)) << entry.family.toStdString();

    // The sheet the build drew: 32 cells a row.
    EXPECT_FALSE(d.previewSheet.isNull());
    EXPECT_EQ(d.previewSheet.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(d.sheetColumns, 32);
    // At least 61 rows of 32-pixel cells, which is 1952 pixels.
    EXPECT_GE(d.previewSheet.height(), 61 * 32);
}

TEST_F(FontBrowser, CatalogueLinesTakeIndicesAndInstalledFamiliesKeepTheirs)
{
    FontBrowserDialog& d = *dialog;
    // The comment, the empty line, the line without a family, the one without a tab and the one
    // whose category is no number are dropped and use up no index. "  Beta " is trimmed and
    // matched with the installed "beta" whatever its case. It is left out but still takes index 1,
    // so Gamma gets 2.
    d.readCatalog("# comment\tline\n\nAlpha\t0\n\tleading tab\nno tab\nWord\tcategory\n  Beta \t 3\nGamma\t7\n",
                  {QStringLiteral("beta")});
    ASSERT_EQ(d.catalog.size(), 2);
    EXPECT_EQ(d.catalog.at(0).family, QStringLiteral("Alpha"));
    EXPECT_EQ(d.catalog.at(0).index, 0);
    EXPECT_EQ(d.catalog.at(1).family, QStringLiteral("Gamma"));
    EXPECT_EQ(d.catalog.at(1).category, 7);
    EXPECT_EQ(d.catalog.at(1).index, 2);
    EXPECT_EQ(d.statusLabel->text(), QStringLiteral("2 fonts available to add."));

    // An empty catalogue is valid input and gives an empty list with a count of 0.
    d.readCatalog(QByteArray(), {});
    d.applyFilter();
    EXPECT_EQ(d.familyList->count(), 0);
    EXPECT_EQ(d.statusLabel->text(), QStringLiteral("0 fonts available to add."));
}

TEST_F(FontBrowser, TheListStopsAt600Matches)
{
    FontBrowserDialog& d = *dialog;
    QList<QPair<QString, int>> families;
    // The zero padding keeps alphabetical and catalogue order the same, so row 599 is "Alpha 599"
    // in either.
    for (int i = 0; i < 650; ++i)
        families.append({QStringLiteral("Alpha %1").arg(i, 3, 10, QLatin1Char('0')), 0});
    for (int i = 0; i < 50; ++i)
        families.append({QStringLiteral("Beta %1").arg(i, 2, 10, QLatin1Char('0')), 1});

    // Fewer than 600 matches leave the status line as it was.
    d.readCatalog(catalogText(families), {});
    // readCatalog() writes the total itself, before any filter has run.
    EXPECT_EQ(d.statusLabel->text(), QStringLiteral("700 fonts available to add."));
    // The search is trimmed and ignores case. Setting the text refilters at once, so the list can
    // be checked on the next line.
    d.searchEdit->setText(QStringLiteral(" beta "));
    EXPECT_EQ(d.familyList->count(), 50);
    EXPECT_EQ(d.statusLabel->text(), QStringLiteral("700 fonts available to add."));

    // 700 matches show 600 and say so; narrowing to 50 keeps that line.
    d.searchEdit->clear();
    EXPECT_EQ(d.familyList->count(), 600);
    EXPECT_EQ(d.statusLabel->text(), ShowingLine);
    // The first 600 in catalogue order are kept: the last 50 Alphas and all the Betas fall off.
    EXPECT_EQ(d.familyList->item(599)->text(), QStringLiteral("Alpha 599"));
    d.categoryBox->setCurrentIndex(d.categoryBox->findData(1));
    EXPECT_EQ(d.familyList->count(), 50);
    EXPECT_EQ(d.statusLabel->text(), ShowingLine);
    for (int row = 0; row < d.familyList->count(); ++row) {
        const QListWidgetItem* item = d.familyList->item(row);
        // The family is in UserRole and the category in UserRole + 1. The latter is not the sheet
        // index, which would be 650 and up for these rows.
        EXPECT_EQ(item->data(Qt::UserRole).toString(), item->text());
        EXPECT_EQ(item->data(Qt::UserRole + 1).toInt(), 1);
    }

    // Exactly 600 matches say so too.
    d.categoryBox->setCurrentIndex(0);
    // Reading the catalogue puts its total in the status line again, so the line expected below
    // can come only from the applyFilter() that follows.
    d.readCatalog(catalogText(families.mid(0, 600)), {});
    d.applyFilter();
    EXPECT_EQ(d.familyList->count(), 600);
    EXPECT_EQ(d.statusLabel->text(), ShowingLine);
}

// A sheet of two rows whose cell i carries ink in column i of its pixels
// (and a full-coverage pixel at (0, 0)); cell 1 is left empty.
QImage testSheet()
{
    QImage sheet(32 * 64, 2 * 32, QImage::Format_Grayscale8);
    sheet.fill(0);
    for (int i = 0; i < 64; ++i) {
        if (i == 1)
            continue;
        // Cells run left to right, 32 a row: cell 33 starts at (64, 32).
        const int x = 64 * (i % 32);
        const int y = 32 * (i / 32);
        sheet.setPixel(x, y, qRgb(255, 255, 255));
        for (int row = 0; row < 32; ++row)
            sheet.setPixel(x + 1 + i % 60, y + row, qRgb(255, 255, 255));
    }
    return sheet;
}

TEST_F(FontBrowser, PicturesComeFromTheirSheetCells)
{
    FontBrowserDialog& d = *dialog;
    QPalette light = d.palette();
    // With black text on a white base, full coverage comes out black and no coverage white,
    // whatever palette the test machine has.
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    d.setPalette(light);
    d.setPreviewSheet(testSheet());
    EXPECT_EQ(d.sheetColumns, 32);

    // Index 33: column 1, row 1, the cell at (64, 32).
    const QImage cell33 = iconImage(d.previewIcon(33));
    EXPECT_EQ(cell33.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(cell33.pixel(1 + 33, 5), qRgb(0, 0, 0));
    // Column 3 is where cell 2 has its ink; black here would mean the wrong cell was cut out.
    EXPECT_EQ(cell33.pixel(1 + 2, 5), qRgb(255, 255, 255));
    EXPECT_EQ(cell33.pixel(10, 20), qRgb(255, 255, 255));

    // Copies of a QIcon share its cache key, so an equal key shows that the fallback icon itself
    // came back and not one that merely looks like it.
    const qint64 fallback = d.fallbackIcon.cacheKey();
    EXPECT_EQ(d.previewIcon(1).cacheKey(), fallback);  // an empty cell
    EXPECT_EQ(d.previewIcon(64).cacheKey(), fallback); // past the sheet's rows
    EXPECT_EQ(d.previewIcon(-1).cacheKey(), fallback);
    EXPECT_NE(d.previewIcon(2).cacheKey(), fallback);

    // Faint pixels (8 and less) do not count as ink.
    QImage faint(64, 32, QImage::Format_Grayscale8);
    // One cell filled evenly with the highest value that still counts as empty.
    faint.fill(8);
    d.setPreviewSheet(faint);
    EXPECT_EQ(d.previewIcon(0).cacheKey(), fallback);
    d.setPreviewSheet(QImage());
    // Without a sheet there are no columns to divide an index by, so previewIcon() has to fall
    // back for index 0 as well.
    EXPECT_EQ(d.sheetColumns, 0);
    EXPECT_EQ(d.previewIcon(0).cacheKey(), fallback);
}

TEST_F(FontBrowser, AnInstalledFamilyIsLeftOutAndTheNextKeepsItsCell)
{
    FontBrowserDialog& d = *dialog;
    d.setPreviewSheet(testSheet());
    d.readCatalog(catalogText({{QStringLiteral("A"), 0}, {QStringLiteral("B"), 0}, {QStringLiteral("C"), 0}}),
                  {QStringLiteral("b")});
    d.applyFilter();
    ASSERT_EQ(listed(d), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    // C is in row 1 of the list but has catalogue index 2. Its picture must follow the index, not
    // the row.
    EXPECT_EQ(iconImage(d.familyList->item(1)->icon()), iconImage(d.previewIcon(2)));
    EXPECT_NE(iconImage(d.familyList->item(1)->icon()), iconImage(d.previewIcon(1)));
}

TEST_F(FontBrowser, DarkAppearanceTintsThePictures)
{
    FontBrowserDialog& d = *dialog;
    QImage sheet(64, 32, QImage::Format_Grayscale8);
    sheet.fill(0);
    sheet.setPixel(10, 10, qRgb(255, 255, 255));
    sheet.setPixel(20, 10, qRgb(128, 128, 128));
    d.setPreviewSheet(sheet);
    QPalette dark = d.palette();
    const QColor text(0xf0, 0xe0, 0xd0);
    const QColor base(0x20, 0x28, 0x30);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Base, base);
    d.setPalette(dark);

    const QImage image = iconImage(d.previewIcon(0));
    EXPECT_EQ(image.pixel(10, 10), text.rgb());
    EXPECT_EQ(image.pixel(0, 0), base.rgb());
    // Half coverage lies half way between the base and the text colour.
    const QColor half = QColor::fromRgb(image.pixel(20, 10));
    // (240 + 32) / 2 = 136 for red and (208 + 48) / 2 = 128 for blue. The tolerance is there
    // because 128 of 255 is slightly more than half.
    EXPECT_NEAR(half.red(), (0xf0 + 0x20) / 2, 2);
    EXPECT_NEAR(half.blue(), (0xd0 + 0x30) / 2, 2);

    // The fallback sample follows the palette too.
    const QImage sample = iconImage(d.renderSample(d.font()));
    EXPECT_EQ(sample.pixel(0, 0), base.rgb());
    // Glyph edges are blended with the base, so one pixel in the pure text colour is enough to
    // show which colour the sample was drawn in.
    bool inked = false;
    for (int y = 0; y < sample.height() && !inked; ++y)
        for (int x = 0; x < sample.width() && !inked; ++x)
            inked = sample.pixel(x, y) == text.rgb();
    EXPECT_TRUE(inked);
}

TEST_F(FontBrowser, AnInstalledFamilyPreviewsAtOnceAndAnEmptyFieldPreviewsAbcd)
{
    FontBrowserDialog& d = *dialog;
    // The empty list of installed families keeps this one in the catalogue although the machine
    // has it.
    d.readCatalog(catalogText({{QStringLiteral("DejaVu Sans"), 0}}), {});
    d.applyFilter();
    // With no row selected, a tick leaves the prompt in place.
    d.previewTick();
    EXPECT_EQ(d.previewLabel->text(), QStringLiteral("Select a font to preview it"));

    d.familyList->setCurrentRow(0);
    d.previewEdit->setText(QStringLiteral("   "));
    d.previewTick();
    // The key is the family, a newline and the text. A field of blanks counts as empty and gives
    // "Abcd".
    EXPECT_EQ(d.previewKey, QStringLiteral("DejaVu Sans\nAbcd"));
    EXPECT_EQ(d.previewSerial, 0); // nothing asked of the service
    EXPECT_FALSE(d.previewLabel->pixmap().isNull());
}

TEST(FontBrowserPreview, PreviewAddressAndFontFile)
{
    // This test has no fixture to clean up after it, so it removes the setting itself below;
    // otherwise later tests would start with this host.
    TykSettings().setValue(QLatin1String(FontInstaller::StyleSheetHostKey), QStringLiteral("https://css.example"));
    // The two parts are encoded differently: a space is "+" in the family but "%20" in the text.
    // Other characters are percent-encoded as UTF-8, so "é" becomes %C3%A9, while letters, digits
    // and "-._~" stay as they are.
    const struct {
        const char* family;
        const char* text;
        const char* query;
    } cases[] = {
        {"Open Sans", "Abcd", "family=Open+Sans&text=Abcd"},
        {"Lato", "Hé llo&x=1", "family=Lato&text=H%C3%A9%20llo%26x%3D1"},
        {"A&B", "a-b.c_d~e+f", "family=A%26B&text=a-b.c_d~e%2Bf"},
    };
    for (const auto& c : cases) {
        const QUrl url = FontBrowserDialog::previewUrl(QString::fromUtf8(c.family), QString::fromUtf8(c.text));
        EXPECT_EQ(url.host(), QStringLiteral("css.example"));
        EXPECT_EQ(url.path(), QStringLiteral("/css2"));
        // The fully encoded form is compared, since a decoded one would hide the difference
        // between a raw and an escaped character.
        EXPECT_EQ(url.query(QUrl::FullyEncoded), QString::fromUtf8(c.query)) << c.family;
    }
    TykSettings().remove(QLatin1String(FontInstaller::StyleSheetHostKey));

    const QString host = QStringLiteral("https://files.example");
    // An address counts only if it is on the given host and marked as truetype. An entry that does
    // not qualify is passed over and the search goes on, as in the sheet with a woff entry first.
    // With no match the result is empty.
    const struct {
        const char* sheet;
        const char* address;
    } sheets[] = {
        {"src: url(https://files.example/l/font?kit=abc) format('truetype');", "https://files.example/l/font?kit=abc"},
        {"src: url(https://files.example/a.ttf)format('truetype')", "https://files.example/a.ttf"},
        {"src: url(https://files.example/a.woff2) format('woff2');", ""},
        {"src: url(https://other.example/a.ttf) format('truetype');", ""},
        {"url(https://files.example/a) format('woff') url(https://files.example/b) format('truetype')",
         "https://files.example/b"},
        {"", ""},
    };
    for (const auto& s : sheets)
        EXPECT_EQ(FontBrowserDialog::previewFontAddress(QString::fromUtf8(s.sheet), host), QString::fromUtf8(s.address))
            << s.sheet;
}

TEST_F(FontBrowser, AddingWithNothingSelectedAsksForASelection)
{
    // The dialog opens with nothing selected, so this returns before any download.
    dialog->addSelected();
    EXPECT_EQ(dialog->statusLabel->text(), QStringLiteral("Select one or more fonts to add."));
    EXPECT_FALSE(dialog->fontsAdded);
}

// Previews and downloads against the stand-in, whose font folder holds
// "Lato-Regular.ttf", "Oswald-Regular.ttf" and "Montserrat-Regular.ttf":
// DejaVu fonts renamed to families no other font has, so that what the tests
// register leaves the other tests' families alone.
class FontBrowserService : public ::testing::Test {
protected:
    // These are the names inside the served files. The catalogue and the service use the short
    // names, so the tests expect "Lato" in preview keys but ask the font database for "Hobbel
    // Preview Lato".
    static const QString LatoFamily;
    static const QString OswaldFamily;

    void SetUp() override
    {
        // True only if the whole file was written.
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile out(served.filePath(name));
            return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
        };
        ASSERT_TRUE(write(QStringLiteral("Lato-Regular.ttf"), renamedFont(DejaVu + "DejaVuSans.ttf", LatoFamily)));
        ASSERT_TRUE(
            write(QStringLiteral("Oswald-Regular.ttf"), renamedFont(DejaVu + "DejaVuSansMono.ttf", OswaldFamily)));
        ASSERT_TRUE(write(QStringLiteral("Montserrat-Regular.ttf"),
                          renamedFont(DejaVu + "DejaVuSerif.ttf", QStringLiteral("Hobbel Preview Montserrat"))));
        service = std::make_unique<WebServiceProcess>(
            QStringList{QStringLiteral("--test-control"), QStringLiteral("--font-folder"), served.path()});
        // The service must be running before its base address goes into the settings. A failed
        // assertion here ends SetUp and the test body is not run.
        ASSERT_TRUE(service->start()) << service->error().toStdString();
        TykSettings settings;
        settings.setValue(QLatin1String(FontInstaller::StyleSheetHostKey), service->base().toString());
        settings.setValue(QLatin1String(FontInstaller::FontFileHostKey), service->base().toString());
        // Clears what an earlier test downloaded, so that no family starts out as already added.
        QDir(FontInstaller::userFontsDir()).removeRecursively();

        dialog = std::make_unique<FontBrowserDialog>();
        // The tests pick rows by number, so the order matters: 0 is Lato, 2 Oswald and 3 Poppins.
        // Poppins has no file in the served folder and serves for the failures.
        dialog->readCatalog(catalogText({{QStringLiteral("Lato"), 0},
                                         {QStringLiteral("Montserrat"), 0},
                                         {QStringLiteral("Oswald"), 0},
                                         {QStringLiteral("Poppins"), 0}}),
                            {});
        dialog->applyFilter();
    }
    void TearDown() override
    {
        // The dialog goes first, while the font folder and the host settings it works with are
        // still in place.
        dialog.reset();
        QDir(FontInstaller::userFontsDir()).removeRecursively();
        TykSettings settings;
        settings.remove(QLatin1String(FontInstaller::StyleSheetHostKey));
        settings.remove(QLatin1String(FontInstaller::FontFileHostKey));
    }

    void select(const QStringList& families)
    {
        dialog->familyList->clearSelection();
        for (const QString& family : families) {
            const QList<QListWidgetItem*> found = dialog->familyList->findItems(family, Qt::MatchExactly);
            // A failed assertion leaves this helper only; the calling test carries on with
            // whatever was selected so far.
            ASSERT_EQ(found.size(), 1) << family.toStdString();
            found.first()->setSelected(true);
        }
    }
    bool waitForKey(const QString& key, int timeoutMs = 5000)
    {
        // qWaitFor() keeps the event loop running, which the timer and the network replies need.
        // It returns false if the key has not appeared in time.
        return QTest::qWaitFor([&] { return dialog->previewKey == key; }, timeoutMs);
    }

    // Members are destroyed in reverse order: the dialog, then the service, and last the folder
    // the service reads from.
    QTemporaryDir served;
    std::unique_ptr<WebServiceProcess> service;
    std::unique_ptr<FontBrowserDialog> dialog;
};

const QString FontBrowserService::LatoFamily = QStringLiteral("Hobbel Preview Lato");
const QString FontBrowserService::OswaldFamily = QStringLiteral("Hobbel Preview Oswald");

TEST_F(FontBrowserService, QuickTypingSendsOneRequestAndThePreviewFontLeavesWithTheDialog)
{
    FontBrowserDialog& d = *dialog;
    d.familyList->setCurrentRow(0);
    for (const QChar c : QStringLiteral("Hello")) {
        QTest::keyClick(d.previewEdit, c.toLatin1());
        // The pause is shorter than the preview timer, and each key starts the timer again, so no
        // request has gone out when the last letter is typed.
        QTest::qWait(50);
    }
    EXPECT_EQ(service->count(QStringLiteral("/css2")), 0);
    ASSERT_TRUE(waitForKey(QStringLiteral("Lato\nHello")));
    // One style sheet and one font file for five keystrokes.
    EXPECT_EQ(service->count(QStringLiteral("/css2")), 1);
    EXPECT_EQ(service->count(QStringLiteral("/fontfiles/Lato-Regular.ttf")), 1);
    // The font database gives ids from 0 up; -1 stands for no preview font.
    EXPECT_GE(d.previewFontId, 0);
    EXPECT_TRUE(familyInstalled(LatoFamily));
    EXPECT_FALSE(d.previewLabel->pixmap().isNull());

    // Closing removes the preview font: the family is not installed.
    d.done(QDialog::Accepted);
    EXPECT_EQ(d.previewFontId, -1);
    EXPECT_FALSE(familyInstalled(LatoFamily));
    EXPECT_FALSE(FontInstaller::installedFamiliesLower().contains(LatoFamily.toLower()));
}

TEST_F(FontBrowserService, AReplyToAnOlderRequestChangesNothing)
{
    FontBrowserDialog& d = *dialog;
    // The one scripted entry delays the first request by 1200 ms. The second is answered at once
    // and overtakes it.
    ASSERT_TRUE(service->script(QStringLiteral("/css2"), {QJsonObject{{"status", 0}, {"delay", 1200}}}));
    d.familyList->setCurrentRow(0);
    // Selecting a row or changing the text starts the timer. It is stopped and the tick called by
    // hand, so that the request goes out now and just once.
    d.previewTimer.stop();
    d.previewTick();
    EXPECT_EQ(d.previewLabel->text(), QStringLiteral("Loading preview\u2026"));
    d.previewEdit->setText(QStringLiteral("New"));
    d.previewTimer.stop();
    d.previewTick();
    ASSERT_TRUE(waitForKey(QStringLiteral("Lato\nNew")));
    const int fontId = d.previewFontId;
    ASSERT_GE(fontId, 0);
    EXPECT_EQ(service->count(QStringLiteral("/fontfiles/Lato-Regular.ttf")), 1);

    // The older style sheet arrives now and is dropped unread.
    QTest::qWait(1600);
    EXPECT_EQ(service->count(QStringLiteral("/css2")), 2);
    // Two style sheets were asked for but still one font file: the late sheet did not lead to a
    // download.
    EXPECT_EQ(service->count(QStringLiteral("/fontfiles/Lato-Regular.ttf")), 1);
    EXPECT_EQ(d.previewKey, QStringLiteral("Lato\nNew"));
    EXPECT_EQ(d.previewFontId, fontId);
}

TEST_F(FontBrowserService, AReplyAfterTheDialogClosedRegistersNothing)
{
    FontBrowserDialog& d = *dialog;
    ASSERT_TRUE(service->script(QStringLiteral("/css2"), {QJsonObject{{"status", 0}, {"delay", 500}}}));
    d.familyList->setCurrentRow(0);
    d.previewTimer.stop();
    d.previewTick();
    // Closes while the reply is still 500 ms away; the wait below outlasts it.
    d.done(QDialog::Rejected);
    QTest::qWait(900);
    EXPECT_EQ(service->count(QStringLiteral("/css2")), 1);
    EXPECT_EQ(service->count(QStringLiteral("/fontfiles/Lato-Regular.ttf")), 0);
    EXPECT_EQ(d.previewFontId, -1);
    EXPECT_FALSE(familyInstalled(LatoFamily));
}

TEST_F(FontBrowserService, PreviewFailuresAreShown)
{
    FontBrowserDialog& d = *dialog;
    // The sheet arrives in order but offers only woff2, so no usable address is found in it and no
    // font file is requested.
    ASSERT_TRUE(service->script(QStringLiteral("/css2"),
                                {QJsonObject{{"status", 200}, {"body", "src: url(x.woff2) format('woff2');"}}}));
    d.familyList->setCurrentRow(3); // Poppins
    d.previewTimer.stop();
    d.previewTick();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return d.previewLabel->text() == QStringLiteral("No preview available for Poppins"); }, 5000));

    // This address passes the host and format checks, so the failure comes one step later, at the
    // font file the service does not have. That has a message of its own.
    const QString sheet =
        QStringLiteral("src: url(%1/fontfiles/Missing-Regular.ttf) format('truetype');").arg(service->base().toString());
    ASSERT_TRUE(service->script(QStringLiteral("/css2"), {QJsonObject{{"status", 200}, {"body", sheet}}}));
    d.previewEdit->setText(QStringLiteral("x"));
    d.previewTimer.stop();
    d.previewTick();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return d.previewLabel->text() == QStringLiteral("Could not load a preview for Poppins"); }, 5000));
    EXPECT_EQ(d.previewFontId, -1);
}

TEST_F(FontBrowserService, AddingReportsAddedAndFailedFamilies)
{
    FontBrowserDialog& d = *dialog;
    select({QStringLiteral("Montserrat")});
    // Returns when the downloads are finished, so the results can be checked without waiting.
    d.addSelected();
    EXPECT_EQ(d.statusLabel->text(), QStringLiteral("Added 1 font."));
    EXPECT_TRUE(d.fontsAdded);
    EXPECT_TRUE(d.addButton->isEnabled());
    EXPECT_TRUE(FontInstaller::isDownloaded(QStringLiteral("Montserrat")));
    EXPECT_EQ(listed(d), (QStringList{QStringLiteral("Lato"), QStringLiteral("Oswald"), QStringLiteral("Poppins")}));
    // The family must leave the catalogue too, or the next filter run would bring it back into the
    // list.
    for (const FontBrowserDialog::CatalogEntry& entry : d.catalog)
        EXPECT_NE(entry.family, QStringLiteral("Montserrat"));

    // Two failures: the service refuses Lato's style sheet and has no Poppins.
    ASSERT_TRUE(service->script(QStringLiteral("/css2"), {QJsonObject{{"status", 500}, {"body", "down"}}}));
    select({QStringLiteral("Lato"), QStringLiteral("Poppins")});
    d.addSelected();
    EXPECT_EQ(d.statusLabel->text(),
              QStringLiteral("Added 0 fonts.  Failed: Lato (no download found), Poppins (no download found)"));
    // Families that failed stay in the list and can be tried again.
    EXPECT_EQ(listed(d), (QStringList{QStringLiteral("Lato"), QStringLiteral("Oswald"), QStringLiteral("Poppins")}));
}

TEST_F(FontBrowserService, DownloadingThePreviewedFamilyRemovesItsPreviewFontFirst)
{
    FontBrowserDialog& d = *dialog;
    d.familyList->setCurrentRow(2); // Oswald
    d.previewTimer.stop();
    d.previewTick();
    // Nothing was typed, so the key has the default text.
    ASSERT_TRUE(waitForKey(QStringLiteral("Oswald\nAbcd")));
    const int previewId = d.previewFontId;
    ASSERT_GE(previewId, 0);

    select({QStringLiteral("Oswald")});
    d.addSelected();
    EXPECT_EQ(d.statusLabel->text(), QStringLiteral("Added 1 font."));
    // Adding the family has released its preview font, though the dialog is still open.
    EXPECT_EQ(d.previewFontId, -1);
    // The font database hands a freed id to the next font: the preview's id is
    // free or holds the downloaded file now.
    const QStringList atPreviewId = QFontDatabase::applicationFontFamilies(previewId);
    EXPECT_TRUE(atPreviewId.isEmpty() || atPreviewId == QStringList{OswaldFamily});
    // The family now comes from the downloaded file alone.
    EXPECT_TRUE(familyInstalled(OswaldFamily));
    // Asked by the name inside the file, which is the one the font database knows.
    EXPECT_TRUE(FontInstaller::isCommercialSafe(OswaldFamily));
    // Closing removes preview fonts only. The downloaded font stays registered, unlike the
    // previewed one in the typing test above.
    d.done(QDialog::Accepted);
    EXPECT_TRUE(familyInstalled(OswaldFamily));
}

} // namespace

} // namespace fontbrowsertest
