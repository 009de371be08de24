#include "platform/webservice/FontRoutes.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

const QString FontRoutes::StyleSheetPath = QStringLiteral("/css2");
const QString FontRoutes::FilePrefix = QStringLiteral("/fontfiles/");

void FontRoutes::install(ServiceRoutes& routes)
{
    routes.add("GET", StyleSheetPath, [this](const ServiceCall& call) { return styleSheet(call); });
    routes.addPrefix("GET", FilePrefix, [this](const ServiceCall& call) { return file(call); });
}

void FontRoutes::scan()
{
    if (m_scanned)
        return;
    m_scanned = true;
    QDirIterator it(m_folder, {QStringLiteral("*.ttf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        m_files.insert(it.fileName().toLower(), it.filePath());
    }
}

QString FontRoutes::fileForFamily(const QString& family)
{
    scan();
    QString stem = family;
    stem.remove(QLatin1Char(' '));
    if (stem.isEmpty())
        return QString();
    for (const QString& name : {stem + QStringLiteral("-Regular.ttf"), stem + QStringLiteral(".ttf")})
        if (const auto it = m_files.constFind(name.toLower()); it != m_files.constEnd())
            return QFileInfo(it.value()).fileName();
    return QString();
}

ServiceReply FontRoutes::styleSheet(const ServiceCall& call)
{
    // The service reads "+" in a query as a blank.
    QString family = call.query.queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded);
    family.replace(QLatin1Char('+'), QLatin1Char(' '));
    family = family.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString name = fileForFamily(family);
    ServiceReply reply;
    reply.contentType = "text/css; charset=utf-8";
    if (name.isEmpty()) {
        reply.status = 400;
        reply.body = "/* unknown family */\n";
        return reply;
    }
    const QString address = m_base().toString() + FilePrefix + name;
    reply.body = QStringLiteral("@font-face {\n  font-family: '%1';\n  font-style: normal;\n  font-weight: 400;\n"
                                "  src: url(%2) format('truetype');\n}\n")
                     .arg(family, address)
                     .toUtf8();
    return reply;
}

ServiceReply FontRoutes::file(const ServiceCall& call)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+\\.ttf$"));
    const QString name = call.path.mid(FilePrefix.size());
    if (!safe.match(name).hasMatch())
        return ServiceReply::notFound();
    scan();
    const auto it = m_files.constFind(name.toLower());
    if (it == m_files.constEnd())
        return ServiceReply::notFound();
    QFile font(it.value());
    if (!font.open(QIODevice::ReadOnly))
        return ServiceReply::notFound();
    ServiceReply reply;
    reply.contentType = "font/ttf";
    reply.body = font.readAll();
    return reply;
}
