// The commands' pictures are SVG files drawn for the window by
// resources/make_icons.py, a set for each theme. Stand-in tiles, for a name
// no picture answers, are drawn once per name, the first time something
// shows them, and kept.
#include "mainwindow/ActionIcons.h"

#include "widgets/HbTheme.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <utility>

// Outside any namespace, as the resource compiler's initialiser must be.
static void initActionPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(mainwindowicons);
        return true;
    }();
    (void)done;
}

namespace {

QStringList& standInNames()
{
    static QStringList names;
    return names;
}

const char* const suffixes[] = {"", ".svg", ".png"};

QString pictureFile(const QString& resource)
{
    for (const char* suffix : suffixes) {
        const QString path = resource + QLatin1String(suffix);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

QPixmap tile(const QString& resource)
{
    QString name = resource.startsWith(QLatin1String(":/")) ? resource.mid(2) : resource;
    QString initials;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.at(0).isLetterOrNumber())
            initials += word.at(0).toUpper();
        if (initials.size() == 2)
            break;
    }
    const int side = 64;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = QColor::fromHsv(int(qHash(name) % 360), 90, 200);
    painter.setBrush(tint);
    painter.setPen(tint.darker(140));
    painter.drawRoundedRect(QRectF(3, 3, side - 6, side - 6), 10, 10);
    QFont font;
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, initials);
    return pixmap;
}

// An icon that answers every question with the picture `drawing()` gives at
// the time it is asked.
class DeferredEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawing().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawing().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawing().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return drawing().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawing().availableSizes(mode, state);
    }

protected:
    virtual const QIcon& drawing() = 0;
};

// The window makes a few hundred commands at start and shows a handful of
// them: the tile is drawn when the icon is first asked for a picture, then
// answered as an icon made from that one picture would answer. Copies of
// the icon share the engine, so each name is drawn once.
class TileEngine : public DeferredEngine {
public:
    explicit TileEngine(QString resource) : m_resource(std::move(resource)) {}

    QIconEngine* clone() const override { return new TileEngine(*this); }
    QString key() const override { return QStringLiteral("tile"); }

protected:
    const QIcon& drawing() override
    {
        if (m_drawn.isNull())
            m_drawn = QIcon(tile(m_resource));
        return m_drawn;
    }

private:
    QString m_resource;
    QIcon m_drawn;
};

// A drawn picture answers with its light or its dark drawing, whichever
// theme is on when it is painted: a theme switch repaints every widget, so
// the buttons made before it follow without being given new icons. Each
// drawing is read when first asked for: the pictures carry no suffix, so
// reading one has the MIME database look at its name and bytes; done for
// each of the few hundred commands the window makes at start, that was over
// half of what making the window cost.
class ThemedEngine : public DeferredEngine {
public:
    ThemedEngine(const QString& light, const QString& dark)
        : m_lightFile(light), m_darkFile(dark.isEmpty() ? light : dark)
    {
    }

    QIconEngine* clone() const override { return new ThemedEngine(*this); }
    QString key() const override { return QStringLiteral("themed"); }

protected:
    const QIcon& drawing() override
    {
        const bool dark = HbTheme::currentMode() == HbTheme::Dark;
        QIcon& icon = dark ? m_dark : m_light;
        if (icon.isNull())
            icon = QIcon(dark ? m_darkFile : m_lightFile);
        return icon;
    }

private:
    QString m_lightFile;
    QString m_darkFile;
    QIcon m_light;
    QIcon m_dark;
};

// The dark theme's drawing of a picture, under "dark/" beside the light one.
QString darkPictureFile(const QString& resource)
{
    if (!resource.startsWith(QLatin1String(":/")))
        return {};
    return pictureFile(QLatin1String(":/dark/") + resource.mid(2));
}

} // namespace

namespace ActionIcons {

bool hasPicture(const QString& resource)
{
    initActionPictures();
    return !resource.isEmpty() && !pictureFile(resource).isEmpty();
}

QIcon icon(const QString& resource)
{
    if (resource.isEmpty())
        return QIcon();
    initActionPictures();
    static QHash<QString, QIcon> made;
    const auto found = made.constFind(resource);
    if (found != made.constEnd())
        return *found;
    const QString file = pictureFile(resource);
    const QIcon result =
        file.isEmpty() ? QIcon(new TileEngine(resource)) : QIcon(new ThemedEngine(file, darkPictureFile(resource)));
    if (file.isEmpty())
        standInNames().append(resource);
    made.insert(resource, result);
    return result;
}

QStringList standIns()
{
    return standInNames();
}

} // namespace ActionIcons
