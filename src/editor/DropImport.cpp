// The drop import seam and the reading of dropped SVG catalogue ids.
#include "editor/DropImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {
DropImportProvider* g_provider = nullptr;
}

DropImportProvider::~DropImportProvider()
{
    if (g_provider == this)
        g_provider = nullptr;
}

void DropImportProvider::setInstance(DropImportProvider* provider)
{
    g_provider = provider;
}

DropImportProvider* DropImportProvider::instance()
{
    return g_provider;
}

QString droppedPictureName(const QMimeData* data)
{
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls()) {
            // A browser's address may end in a query; its path's last part
            // names the picture.
            const QString file = url.isLocalFile() ? url.toLocalFile() : url.path();
            const QString name = QFileInfo(file).completeBaseName().simplified();
            if (!name.isEmpty())
                return name;
        }
    return QStringLiteral("Picture");
}

bool isUserSvgId(const QString& id)
{
    return id.startsWith(QLatin1String("my:"));
}

QString userSvgFileName(const QString& id)
{
    if (!isUserSvgId(id))
        return {};
    const QString name = id.mid(3);
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return {};
    for (const QChar c : name) {
        // Separators of every platform, a drive letter's colon, and control
        // characters that could end or bend the name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return {};
    }
    if (QDir::isAbsolutePath(name))
        return {};
    return name;
}

bool looksLikeSvg(const QByteArray& text)
{
    return text.contains("<svg");
}

QByteArray readUserSvg(const QString& folder, const QString& id, qint64 maxBytes)
{
    const QString name = userSvgFileName(id);
    if (name.isEmpty() || folder.isEmpty())
        return {};
    const QFileInfo dir(folder);
    if (!dir.isDir())
        return {};
    const QFileInfo file(QDir(dir.absoluteFilePath()).filePath(name));
    // A link may point anywhere: the file itself must lie in the folder.
    if (!file.isFile() || file.canonicalPath() != dir.canonicalFilePath() || file.size() > maxBytes)
        return {};
    QFile f(file.canonicalFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.read(maxBytes + 1);
    if (text.size() > maxBytes || !looksLikeSvg(text))
        return {};
    return text;
}
