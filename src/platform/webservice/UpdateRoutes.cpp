#include "platform/webservice/UpdateRoutes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

const QString UpdateRoutes::CheckPath = QStringLiteral("/check.php");
const QString UpdateRoutes::PatternsPrefix = QStringLiteral("/api.php/Patterns/download/id/");

namespace {

// A version in a file name or a query: major, minor and optional build.
struct Version {
    int major = -1, minor = 0, build = 0;
    bool operator<(const Version& o) const
    {
        return std::tie(major, minor, build) < std::tie(o.major, o.minor, o.build);
    }
    bool operator==(const Version& o) const = default;
    QString text() const
    {
        QString t = QStringLiteral("%1.%2").arg(major).arg(minor, 3, 10, QLatin1Char('0'));
        if (build != 0)
            t += QStringLiteral(".%1").arg(build, 5, 10, QLatin1Char('0'));
        return t;
    }
};

Version versionIn(const QString& text)
{
    static const QRegularExpression grammar(QStringLiteral("(\\d)[\\._](\\d{3})(?:[\\._](\\d{5}))?"));
    const QRegularExpressionMatch match = grammar.match(text);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

bool plainName(const QString& name)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]*$"));
    return safe.match(name).hasMatch();
}

} // namespace

void UpdateRoutes::install(ServiceRoutes& routes)
{
    routes.add("GET", CheckPath, [this](const ServiceCall& call) { return check(call); });
    routes.addPrefix("GET", PatternsPrefix, [this](const ServiceCall& call) { return pattern(call); });
}

QByteArray UpdateRoutes::mimeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("dmg"))
        return "application/x-apple-diskimage";
    if (suffix == QLatin1String("exe"))
        return "application/vnd.microsoft.portable-executable";
    if (suffix == QLatin1String("txt"))
        return "text/plain";
    if (suffix == QLatin1String("pkg") || suffix == QLatin1String("fw") || suffix == QLatin1String("mwm") ||
        suffix == QLatin1String("tvf"))
        return "application/hobbelstane firmware";
    if (suffix == QLatin1String("zip"))
        return "application/zip";
    if (suffix == QLatin1String("hbp"))
        return "application/hobbelstane project";
    if (suffix == QLatin1String("mpn") || suffix == QLatin1String("ptn"))
        return "application/hobbelstane pattern";
    if (suffix == QLatin1String("mpn5"))
        return "application/hobbelstane library";
    return "application/octet-stream";
}

QList<UpdateRoutes::Listed> UpdateRoutes::listed(const QString& kind, int major, const QString& system) const
{
    QList<QPair<Version, Listed>> found;
    if (!plainName(kind))
        return {};
    QStringList folders;
    for (const QString& root : {m_folder, m_demoFolder}) {
        if (root.isEmpty())
            continue;
        // A system's own file wins over the kind's for the same version.
        if (plainName(system))
            folders << root + QStringLiteral("/updates/") + kind + QLatin1Char('/') + system;
        folders << root + QStringLiteral("/updates/") + kind;
    }
    for (const QString& path : folders) {
        const QDir folder(path);
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
            const Version v = versionIn(file.fileName());
            const bool known = std::any_of(found.cbegin(), found.cend(),
                                           [&v](const auto& entry) { return entry.second.text == v.text(); });
            if (v.major == major && plainName(file.fileName()) && !known)
                found.append({v, {v.text(), file.filePath()}});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return b.first < a.first; });
    QList<Listed> result;
    for (const auto& entry : found)
        result.append(entry.second);
    return result;
}

QByteArray UpdateRoutes::digest(const QString& path)
{
    const QFileInfo info(path);
    Digest& known = m_digests[path];
    if (known.size == info.size() && known.modified == info.lastModified())
        return known.hex;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    known = {info.size(), info.lastModified(), hash.result().toHex()};
    return known.hex;
}

ServiceReply UpdateRoutes::check(const ServiceCall& call)
{
    const QString kind = call.query.queryItemValue(QStringLiteral("name"));
    const QString asked = call.query.queryItemValue(QStringLiteral("version"));
    const Version version = versionIn(asked);
    static const QRegularExpression form(QStringLiteral("^\\d\\.\\d{3}(\\.\\d{5})?$"));
    if (version.major < 0 || !form.match(asked).hasMatch())
        return ServiceReply::json({{QStringLiteral("status"), QStringLiteral("ERROR")},
                                   {QStringLiteral("error"), QStringLiteral("bad version")}},
                                  400);
    const QList<Listed> versions =
        listed(kind, version.major, call.query.queryItemValue(QStringLiteral("os")));
    if (version.minor == 0 && version.build == 0) {
        QJsonArray texts;
        QJsonObject files;
        for (const Listed& entry : versions) {
            texts.append(entry.text);
            files.insert(entry.text,
                         QJsonObject{{QStringLiteral("size"), double(QFileInfo(entry.file).size())},
                                     {QStringLiteral("sha256"), QString::fromLatin1(digest(entry.file))}});
        }
        return ServiceReply::json({{QStringLiteral("status"), QStringLiteral("OK")},
                                   {QStringLiteral("version"), texts},
                                   {QStringLiteral("files"), files}});
    }
    for (const Listed& entry : versions)
        if (entry.text == version.text())
            return serve(entry.file);
    return ServiceReply::notFound();
}

ServiceReply UpdateRoutes::pattern(const ServiceCall& call) const
{
    const QString id = call.path.mid(PatternsPrefix.size());
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,10}$"));
    if (m_folder.isEmpty() || !number.match(id).hasMatch())
        return ServiceReply::notFound();
    const bool collection = call.query.queryItemValue(QStringLiteral("fmt")) == QLatin1String("mpn5");
    const QDir folder(m_folder + QStringLiteral("/patterns/") + id);
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (!plainName(file.fileName()))
            continue;
        if (collection == (file.suffix().toLower() == QLatin1String("mpn5")))
            return serve(file.filePath());
    }
    return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("no such item")}}, 404);
}

ServiceReply UpdateRoutes::serve(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ServiceReply::notFound();
    ServiceReply reply;
    reply.contentType = mimeOf(path);
    reply.body = file.readAll();
    reply.headers.append(
        {"Content-Disposition", "attachment; filename=\"" + QFileInfo(path).fileName().toUtf8() + "\""});
    return reply;
}
