// "cmake --install" into a private prefix puts the program on the desktop: a
// desktop entry that the desktop's validator accepts, the icon at every size,
// the MIME types of the program's files (found by the desktop's MIME query by
// extension and by content) and metainfo that AppStream's validator accepts.
#include "Outcome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

namespace installtest {

namespace {

const QString AppId = QStringLiteral("com.hobbelstane.Hobbelstane");
// What the program opens from its command line, so from a file manager.
const QSet<QString> OpenedTypes{"application/x-hobbelstane-project", "application/x-hobbelstane-template",
                                "application/x-hobbelstane-pattern", "application/x-hobbelstane-raw-pattern",
                                "application/x-hobbelstane-collection"};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QSet<QString> listOf(const QString& value)
{
    QSet<QString> items;
    for (const QString& item : value.split(';', Qt::SkipEmptyParts))
        items << item;
    return items;
}

// The keys of a desktop entry's main group.
QMap<QString, QString> desktopEntry(const QString& path)
{
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(readFile(path)).split('\n')) {
        if (line.startsWith('['))
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.contains('='))
            keys.insert(line.section('=', 0, 0), line.section('=', 1));
    }
    return keys;
}

// The text of every element named `name` in an XML file, in order.
QStringList elementTexts(const QString& path, const QString& name)
{
    QStringList texts;
    QXmlStreamReader xml(readFile(path));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return texts;
}

// The values of attribute `attribute` of every element named `name`.
QStringList attributeValues(const QString& path, const QString& name, const QString& attribute)
{
    QStringList values;
    QXmlStreamReader xml(readFile(path));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            values << xml.attributes().value(attribute).toString();
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return values;
}

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        prefixDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(prefixDir->isValid());
        const Outcome install = run(HB_CMAKE, {"--install", HB_BUILD_DIR, "--prefix", prefixDir->path()});
        installed = install.status == 0;
        ASSERT_TRUE(installed) << install.out.toStdString() << install.err.toStdString();
    }
    static void TearDownTestSuite() { prefixDir.reset(); }
    void SetUp() override { ASSERT_TRUE(installed); }

    static QString prefix(const QString& rel) { return prefixDir->path() + "/" + rel; }
    static QString desktopFile() { return prefix("share/applications/" + AppId + ".desktop"); }
    static QString mimePackage() { return prefix("share/mime/packages/hobbelstane.xml"); }
    static QString metainfo() { return prefix("share/metainfo/" + AppId + ".metainfo.xml"); }

    static std::unique_ptr<QTemporaryDir> prefixDir;
    static bool installed;
};

std::unique_ptr<QTemporaryDir> Installed::prefixDir;
bool Installed::installed = false;

} // namespace

TEST_F(Installed, DesktopEntryStartsTheProgramWithItsFiles)
{
    ASSERT_TRUE(QFileInfo(desktopFile()).isFile());
    const Outcome validate = run("desktop-file-validate", {desktopFile()});
    EXPECT_EQ(validate.status, 0);
    EXPECT_EQ(validate.out + validate.err, QString());

    const QMap<QString, QString> entry = desktopEntry(desktopFile());
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Name"), "Hobbelstane");
    EXPECT_FALSE(entry.value("Comment").isEmpty());
    EXPECT_EQ(entry.value("Exec"), "hobbelstane %F");
    EXPECT_EQ(entry.value("Icon"), "hobbelstane");
    EXPECT_EQ(entry.value("Terminal"), "false");
    // The class the program's X windows carry (Qt names it after the program's file).
    EXPECT_EQ(entry.value("StartupWMClass"), "hobbelstane");
    const QSet<QString> categories = listOf(entry.value("Categories"));
    EXPECT_TRUE(categories.contains("Graphics") && categories.contains("Engineering"))
        << entry.value("Categories").toStdString();
    EXPECT_EQ(listOf(entry.value("MimeType")), OpenedTypes) << entry.value("MimeType").toStdString();
    // The program Exec names is on the prefix's PATH and is the installed program.
    const QFileInfo program(prefix("bin/hobbelstane"));
    EXPECT_TRUE(program.isExecutable());
    EXPECT_EQ(program.canonicalFilePath(), QFileInfo(prefix("lib/hobbelstane/hobbelstane")).canonicalFilePath());
}

TEST_F(Installed, IconAtEveryThemeSizeAndAsSvg)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QString path = prefix(QStringLiteral("share/icons/hicolor/%1x%1/apps/hobbelstane.png").arg(size));
        QImage icon;
        ASSERT_TRUE(icon.load(path, "PNG")) << path.toStdString();
        EXPECT_EQ(icon.size(), QSize(size, size));
        // Drawn on a transparent ground: the corners show the panel through.
        ASSERT_TRUE(icon.hasAlphaChannel());
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(icon.pixel(size / 2, size * 3 / 5)), 200);
    }
    const QString svg = prefix("share/icons/hicolor/scalable/apps/hobbelstane.svg");
    const QStringList viewBoxes = attributeValues(svg, "svg", "viewBox");
    EXPECT_EQ(viewBoxes, QStringList{"0 0 128 128"});
}

// The desktop's MIME query (GLib's reader of the shared MIME database, which
// file managers use) over the prefix's database: the program's files by their
// extensions, and by their first bytes when the name says nothing or says
// something else (.mpc is also a MusePack sound).
TEST_F(Installed, MimeTypesByExtensionAndByContent)
{
    QStringList env{"XDG_DATA_DIRS=" + prefix("share") + ":/usr/share", "XDG_DATA_HOME=" + prefix("nowhere"),
                    "GIO_USE_VFS=local"};
    const Outcome update = run("update-mime-database", {prefix("share/mime")}, env);
    ASSERT_EQ(update.status, 0) << update.err.toStdString();
    EXPECT_EQ(update.err, QString());
    ASSERT_TRUE(QFileInfo(prefix("share/mime/mime.cache")).isFile());

    // Every type the desktop entry and the metainfo name is defined here.
    const QStringList types = attributeValues(mimePackage(), "mime-type", "type");
    const QSet<QString> defined(types.begin(), types.end());
    for (const QString& type : OpenedTypes)
        EXPECT_TRUE(defined.contains(type)) << type.toStdString();

    // A project saved by the installed program.
    QTemporaryDir files;
    const QString dir = files.path();
    const QString star = prefix("lib/hobbelstane/data/01_Basic/03_Stars/01_Five Point Star.ptn");
    const Outcome save = run(prefix("bin/hobbelstane"), {"--repro-save", star, dir + "/board.tvn"});
    ASSERT_EQ(save.status, 0) << save.out.toStdString() << save.err.toStdString();
    const QByteArray board = readFile(dir + "/board.tvn");
    ASSERT_TRUE(board.startsWith(QByteArray("TYKB\x00\x01\x00", 7)));

    struct Case {
        QString name;
        QByteArray bytes;
        QString type;
    };
    const QByteArray pattern = readFile(star);
    const QByteArray bits = readFile(prefix("lib/hobbelstane/hbbits.xml"));
    const QByteArray firmware = QByteArray("TYKE") + QByteArray(1044, '\0');
    const Case cases[] = {
        {"board.tvn", board, "application/x-hobbelstane-project"},
        {"board", board, "application/x-hobbelstane-project"},
        {"board.tbn", board, "application/x-hobbelstane-project"},
        {"board.mpc", board, "application/x-hobbelstane-project"},
        {"song.mpc", QByteArray("MPCK") + QByteArray(60, '\x01'), "audio/x-musepack"},
        {"sign.tvt", readFile(prefix("lib/hobbelstane/templates/Sign/welcome.tvt")),
         "application/x-hobbelstane-template"},
        {"sign", readFile(prefix("lib/hobbelstane/templates/Sign/welcome.tvt")), "application/x-hobbelstane-template"},
        {"star.ptn", pattern, "application/x-hobbelstane-pattern"},
        {"star", pattern, "application/x-hobbelstane-pattern"},
        {"relief.ptr", QByteArray(16, '\0'), "application/x-hobbelstane-raw-pattern"},
        {"My Patterns.mpn5", readFile(prefix("lib/hobbelstane/data/surfaces.mpn")),
         "application/x-hobbelstane-collection"},
        {"surfaces.mpn", readFile(prefix("lib/hobbelstane/data/surfaces.mpn")), "application/x-hobbelstane-collection"},
        {"hbbits.xml", bits, "application/x-hobbelstane-bit-library"},
        {"userbits.xml", bits, "application/x-hobbelstane-bit-library"},
        {"bits", bits, "application/x-hobbelstane-bit-library"},
        {"oak.mps", QByteArray("TYKTEXTURE3\nOak\n"), "application/x-hobbelstane-surface"},
        // A text surface begins "TYKT" too, but is no template.
        {"oak", QByteArray("TYKTEXTURE3\nOak\n"), "application/x-hobbelstane-surface"},
        {"firmware.mwm", firmware, "application/x-hobbelstane-firmware"},
        {"firmware", firmware, "application/x-hobbelstane-firmware"},
        {"rocket", QByteArray("STLw\x00\x00\x00\x01", 8), "application/x-hobbelstane-slice-workspace"},
        {"sign.dws", QByteArray(16, '\0'), "application/x-hobbelstane-dxf-workspace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_FALSE(c.bytes.isEmpty());
        ASSERT_TRUE(writeFile(dir + "/" + c.name, c.bytes));
        const Outcome query = run("gio", {"info", "--attributes=standard::content-type", dir + "/" + c.name}, env);
        ASSERT_EQ(query.status, 0) << query.err.toStdString();
        EXPECT_TRUE(query.out.contains("standard::content-type: " + c.type + "\n")) << query.out.toStdString();
    }
}

TEST_F(Installed, MetainfoNamesTheDesktopEntryAndItsTypes)
{
    const Outcome validate = run("appstreamcli", {"validate", "--no-net", metainfo()});
    EXPECT_EQ(validate.status, 0) << validate.out.toStdString() << validate.err.toStdString();

    EXPECT_EQ(elementTexts(metainfo(), "id"), QStringList{AppId});
    const QStringList launchables = elementTexts(metainfo(), "launchable");
    ASSERT_EQ(launchables, QStringList{AppId + ".desktop"});
    EXPECT_TRUE(QFileInfo(prefix("share/applications/" + launchables.first())).isFile());
    EXPECT_EQ(elementTexts(metainfo(), "binary"), QStringList{"hobbelstane"});
    const QStringList mediatypes = elementTexts(metainfo(), "mediatype");
    EXPECT_EQ(QSet<QString>(mediatypes.begin(), mediatypes.end()),
              listOf(desktopEntry(desktopFile()).value("MimeType")));
    EXPECT_EQ(attributeValues(metainfo(), "release", "version"), QStringList{HB_PROJECT_VERSION});
}

} // namespace installtest
