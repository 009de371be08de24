// Every picture the window and its parts ask for by resource name is a real
// picture: no command, page, tool bar or dock tab shows the stand-in tile.
#include "MainFormFixture.h"

#include "mainwindow/ActionIcons.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Resource name -> file of the source tree, from every resource list under src.
QHash<QString, QString> sourceResources()
{
    QHash<QString, QString> files;
    QDirIterator it(QStringLiteral(HB_SOURCE_TREE), {QStringLiteral("*.qrc")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QRegularExpression block(QStringLiteral("<qresource(?: prefix=\"([^\"]*)\")?>(.*?)</qresource>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression entry(QStringLiteral("<file(?: alias=\"([^\"]+)\")?>([^<]+)</file>"));
    while (it.hasNext()) {
        const QString qrc = it.next();
        QFile file(qrc);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QDir folder = QFileInfo(qrc).dir();
        for (auto blocks = block.globalMatch(text); blocks.hasNext();) {
            const auto b = blocks.next();
            QString prefix = b.captured(1).isEmpty() ? QStringLiteral("/") : b.captured(1);
            if (!prefix.endsWith(QLatin1Char('/')))
                prefix += QLatin1Char('/');
            for (auto entries = entry.globalMatch(b.captured(2)); entries.hasNext();) {
                const auto e = entries.next();
                const QString name = e.captured(1).isEmpty() ? e.captured(2) : e.captured(1);
                files.insert(QLatin1Char(':') + prefix + name, folder.filePath(e.captured(2)));
            }
        }
    }
    return files;
}

QStringList namesOfTheSources()
{
    QFile file(QStringLiteral(HB_RESOURCE_NAMES));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList names;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString name = in.readLine();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// Names the sources use that are no picture: data the build generates into
// its own resource lists, and prefixes a name is made from at run time.
bool isDataOrPrefix(const QString& name)
{
    static const QStringList data = {
        QStringLiteral(":/ptn_data_index.bin"), // the shipped patterns' index, built with the program
        QStringLiteral(":/spell"),              // the dictionaries' folder, listed at build time
    };
    return data.contains(name) || name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char(' '));
}

bool isPictureFile(const QString& path)
{
    return path.endsWith(QLatin1String(".svg")) || path.endsWith(QLatin1String(".png"));
}

// A picture that draws something at 16 px; pictures that are no square
// (the depth profiles, the splash) are shown at their own size and measured so.
QString checkDrawn(const QString& path)
{
    const QSize natural = QImageReader(path).size();
    const QSize shown = natural.width() == natural.height() ? QSize(16, 16) : natural;
    const QImage image = QIcon(path).pixmap(shown).toImage();
    if (image.isNull())
        return QStringLiteral("does not load");
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    }
    if (inked < 12)
        return QStringLiteral("draws almost nothing at 16 px");
    return {};
}

} // namespace

TEST(PictureTable, EveryResourceNameOfTheSourcesIsARealPicture)
{
    const QStringList names = namesOfTheSources();
    ASSERT_GT(names.size(), 100) << "the collected names are missing: " HB_RESOURCE_NAMES;
    const QHash<QString, QString> resources = sourceResources();
    for (const QString& name : names) {
        if (isDataOrPrefix(name))
            continue;
        QString file;
        for (const char* suffix : {"", ".svg", ".png"}) {
            file = resources.value(name + QLatin1String(suffix));
            if (!file.isEmpty())
                break;
        }
        if (file.isEmpty()) {
            ADD_FAILURE() << qPrintable(name) << ": no resource list names it";
            continue;
        }
        if (!isPictureFile(file))
            continue; // a form or a data file, asked for under its own name
        const QString fault = checkDrawn(file);
        EXPECT_TRUE(fault.isEmpty()) << qPrintable(name) << ": " << qPrintable(fault);
    }
}

class WindowPictures : public MainFormTest {};

TEST_F(WindowPictures, NoCommandPageToolBarOrDockTabFallsBackToTheTile)
{
    const qsizetype before = ActionIcons::standIns().size();
    MainForm& form = build();
    form.resize(1366, 768);
    form.show();
    // The catalogue, the ribbon pages, the tool bars, the status bar and the
    // side dock's tabs all ask for their pictures while the window is made.
    const QStringList tiles = ActionIcons::standIns().mid(before);
    EXPECT_TRUE(tiles.isEmpty()) << qPrintable(tiles.join(QStringLiteral(", ")));
    for (QAction* action : form.commands().catalogue()) {
        if (!action->icon().isNull()) {
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << qPrintable(action->text());
        }
    }
}
