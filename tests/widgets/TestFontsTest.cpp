// The fonts a test process sees are the ones the test build names
// (tests/support/fonts.conf.in), whatever fonts the machine has installed:
// the sizes, layouts and pixels the widget tests check were measured under them.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The font folders the configuration in FONTCONFIG_FILE names.
QStringList configuredFolders()
{
    QFile file(qEnvironmentVariable("FONTCONFIG_FILE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList folders;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("dir"))
            folders.append(xml.readElementText());
    }
    return folders;
}

// The families of the font files in the folders, as Qt reads them.
QSet<QString> familiesIn(const QStringList& folders)
{
    QSet<QString> families;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
            const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
            for (const QString& family : QFontDatabase::applicationFontFamilies(id))
                families.insert(family);
        }
    }
    return families;
}

} // namespace

TEST(TestFonts, OnlyTheChosenFoldersAreSeen)
{
    // Read before the folders' files are added as application fonts, so
    // that the list is the font configuration's alone.
    const QStringList seen = QFontDatabase::families();
    const QStringList folders = configuredFolders();
    ASSERT_FALSE(folders.isEmpty()) << "no font configuration of the test build: "
                                    << qPrintable(qEnvironmentVariable("FONTCONFIG_FILE"));
    const QSet<QString> chosen = familiesIn(folders);
    ASSERT_TRUE(chosen.contains(QStringLiteral("DejaVu Sans")));
    // Qt lists its own generic names beside the fonts' families.
    const QSet<QString> generic{QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace")};
    for (const QString& family : seen)
        EXPECT_TRUE(generic.contains(family) || chosen.contains(family)) << qPrintable(family) << " comes from outside " << qPrintable(folders.join(", "));
}

TEST(TestFonts, TheDefaultFontsAreTheChosenOnes)
{
    const struct {
        QFont font;
        const char* family;
    } cases[] = {
        {QApplication::font(), "DejaVu Sans"},
        {QFont(QStringLiteral("sans-serif")), "DejaVu Sans"},
        {QFont(QStringLiteral("No Such Family")), "DejaVu Sans"},
        {QFont(QStringLiteral("serif")), "DejaVu Serif"},
        {QFont(QStringLiteral("monospace")), "DejaVu Sans Mono"},
        // The ribbon's labels and the board's dimensions name these.
        {QFont(QStringLiteral("Helvetica")), "Liberation Sans"},
        {QFont(QStringLiteral("Arial")), "Liberation Sans"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QFontInfo(c.font).family(), QString::fromLatin1(c.family)) << qPrintable(c.font.family());
}
