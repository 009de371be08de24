// Reads the font service's outside texts: font catalogue and category tables, the style sheets the web font service returns (for downloads and for the browser's previews), and OS/2 tables of font files.
#include "FuzzSupport.h"

#include "core/FontInstaller.h"
#include "text/FontBrowserDialog.h"
#include "text/FontCategories.h"

namespace {

// The values are the selector bytes that the seeds pass, so a new reader goes just before
// ReaderCount: inserted earlier, it would renumber those after it and saved inputs would reach
// another reader.
enum Reader : unsigned char {
    CatalogReader,
    StyleSheetReader,
    CategoryReader,
    Os2Reader,
    PreviewSheetReader,
    ReaderCount
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no reader to pick, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    // The remainder maps every byte to a reader: with five of them, 7 picks CategoryReader.
    switch (data[0] % ReaderCount) {
    case CatalogReader:
        FontInstaller::parseCatalog(input);
        break;
    case StyleSheetReader:
        FontInstaller::fontFileAddress(QString::fromUtf8(input), QStringLiteral("https://fonts.gstatic.com/"));
        break;
    case CategoryReader:
        FontCategories::parseTable(input);
        break;
    case Os2Reader:
        // The name and the table share bytes: the first 32, or fewer in a shorter input, are also
        // the name.
        FontCategories::fromName(QString::fromUtf8(input.left(32)), false, input);
        break;
    case PreviewSheetReader:
        FontBrowserDialog::previewFontAddress(QString::fromUtf8(input), QStringLiteral("https://fonts.gstatic.com/"));
        break;
    }
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("catalog"), CatalogReader, "# family\tcategory\nRoboto\t0\nOpen Sans\t0\n\tx\nbad\n");
    seeds.add(QStringLiteral("sheet"), StyleSheetReader,
              "@font-face { src: url(https://fonts.gstatic.com/s/roboto/v1/a.ttf) format('truetype'); }");
    seeds.add(QStringLiteral("preview-sheet"), PreviewSheetReader,
              "@font-face { src: url(https://fonts.gstatic.com/l/font?kit=abc&skey=1) format('truetype'); }");
    seeds.add(QStringLiteral("categories"), CategoryReader, "# a\n# b\nabeezee\t0\nzilla slab highlight\t2\nx\tq\n");
    // Bytes 32 and 33 lie past the 32 taken as the name, so they reach the reader only through the
    // table.
    QByteArray os2(42, '\0');
    os2[30] = 8;
    os2[32] = 2;
    os2[33] = 11;
    seeds.add(QStringLiteral("os2"), Os2Reader, os2);
}
