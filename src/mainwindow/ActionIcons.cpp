// Stand-in tiles are drawn once per name and kept.
#include "mainwindow/ActionIcons.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

namespace {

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

} // namespace

namespace ActionIcons {

bool hasPicture(const QString& resource)
{
    return !resource.isEmpty() && !pictureFile(resource).isEmpty();
}

QIcon icon(const QString& resource)
{
    if (resource.isEmpty())
        return QIcon();
    static QHash<QString, QIcon> made;
    const auto found = made.constFind(resource);
    if (found != made.constEnd())
        return *found;
    const QString file = pictureFile(resource);
    const QIcon result = file.isEmpty() ? QIcon(tile(resource)) : QIcon(file);
    made.insert(resource, result);
    return result;
}

} // namespace ActionIcons
