/*
 * Registers font files with Qt's font database and records their families, lower-cased, in one
 * process-wide set that isCommercialSafe() consults. Shipped, previously saved and newly fetched
 * fonts all pass through addCommercialFont(), which fills that set. A download goes from the
 * catalogue check to the style sheet, the font address, the file on disk and its registration, and
 * holds its caller in a local event loop while a request is out. The sets, the timeout and the
 * application folder are static state shared by all callers.
 */
#include "core/FontInstaller.h"

#include "core/CoreResources.h"
#include "core/TykSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace {

// Built on first use, so it exists however early a caller asks for it.
QSet<QString>& commercialSet()
{
    static QSet<QString> set;
    return set;
}

QSet<QString>& catalogSet()
{
    static QSet<QString> set;
    return set;
}

// Milliseconds; fetch() reads it anew for each request, so a change applies from the next one.
int s_timeoutMs = 30000;
QString s_appFolder;

const QStringList& fontPatterns()
{
    static const QStringList patterns{QStringLiteral("*.ttf"), QStringLiteral("*.otf")};
    return patterns;
}

QStringList fontFiles(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(fontPatterns(), QDir::Files, QDir::Unsorted))
        paths.append(dir.filePath(name));
    return paths;
}

// GETs the address, waiting in a local loop at most the request timeout.
// Null when the service did not answer in time (the reply is then aborted).
std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> fetch(QNetworkAccessManager& manager, const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    auto later = [](QNetworkReply* r) { r->deleteLater(); };
    // The loop handles the thread's other events too, so code elsewhere in the program can run
    // before this function returns.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(s_timeoutMs);
    // A reply that is already finished will not signal again, and entering the loop for it would
    // sit out the whole timeout.
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        // abort() emits finished() itself; the loop is cut off first because its wait is already
        // over.
        QObject::disconnect(reply, nullptr, &loop, nullptr);
        reply->abort();
        later(reply);
        return {nullptr, later};
    }
    return {reply, later};
}

// Returns false in every case, so a caller can report and leave in one return statement.
bool fail(const QString& family, const QString& message, QString* error)
{
    if (error)
        *error = message;
    qDebug("FontInstaller: could not fetch \"%s\": %s", family.toLocal8Bit().constData(),
           message.toLocal8Bit().constData());
    return false;
}

// Both hosts pass through here, so a path can be appended directly whether or not the setting ends
// in a slash.
QString withSlash(QString host)
{
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host;
}

} // namespace

const char* const FontInstaller::StyleSheetHostKey = "fonts/styleSheetHost";
const char* const FontInstaller::FontFileHostKey = "fonts/fontFileHost";

QString FontInstaller::styleSheetHost()
{
    TykSettings settings;
    return withSlash(
        settings.value(QLatin1String(StyleSheetHostKey), QStringLiteral("https://fonts.googleapis.com/")).toString());
}

QString FontInstaller::fontFileHost()
{
    TykSettings settings;
    return withSlash(
        settings.value(QLatin1String(FontFileHostKey), QStringLiteral("https://fonts.gstatic.com/")).toString());
}

void FontInstaller::setRequestTimeout(int milliseconds)
{
    s_timeoutMs = milliseconds;
}

int FontInstaller::requestTimeout()
{
    return s_timeoutMs;
}

void FontInstaller::setApplicationFolder(const QString& folder)
{
    s_appFolder = folder;
}

int FontInstaller::loadInstalledFonts()
{
    // An empty override means the executable's own folder.
    const QString app = s_appFolder.isEmpty() ? QCoreApplication::applicationDirPath() : s_appFolder;
    const QStringList candidates{app + QStringLiteral("/fonts"), app + QStringLiteral("/data/fonts"),
                                 app + QStringLiteral("/../Resources/fonts")};
    int bundled = 0;
    for (const QString& folder : candidates) {
        if (!QFileInfo(folder).isDir())
            continue;
        for (const QString& path : fontFiles(folder))
            if (addCommercialFont(path) >= 0)
                ++bundled;
        // Only the first candidate that exists is used, even when it holds no font; the later ones
        // are alternatives, not additions.
        break;
    }
    int downloaded = 0;
    const QStringList user = fontFiles(userFontsDir());
    for (const QString& path : user)
        if (addCommercialFont(path) >= 0)
            ++downloaded;
    const int total = bundled + downloaded;
    qDebug("FontInstaller: registered %d application fonts (%d bundled, %d downloaded)", total, bundled,
           int(user.size()));
    return total;
}

// One file can carry several families, and each is recorded. A refused file adds nothing to the
// set, and its negative id goes back to the caller.
int FontInstaller::addCommercialFont(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return id;
    for (const QString& family : QFontDatabase::applicationFontFamilies(id))
        commercialSet().insert(family.toLower());
    return id;
}

// Matches without regard to case. A font known only to the system answers false, because the set
// is filled by addCommercialFont() alone.
bool FontInstaller::isCommercialSafe(const QString& family)
{
    return commercialSet().contains(family.toLower());
}

QString FontInstaller::userFontsDir()
{
    const QString folder = TykSettings::libraryDir() + QStringLiteral("/Fonts");
    // Runs on every call and does nothing when the folder is there. A failure is not reported
    // here; it shows when a file in the folder is opened.
    QDir().mkpath(folder);
    return folder;
}

QStringList FontInstaller::installedFamiliesLower()
{
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        families.append(family.toLower());
    return families;
}

// Looks for the file only, without registering it or asking the font database. Both extensions
// count, though downloadFamily() saves under ".ttf".
bool FontInstaller::isDownloaded(const QString& family)
{
    const QString base = userFontsDir() + QLatin1Char('/') + fileStem(family);
    return QFileInfo::exists(base + QStringLiteral(".ttf")) || QFileInfo::exists(base + QStringLiteral(".otf"));
}

QSet<QString> FontInstaller::parseCatalog(const QByteArray& text)
{
    QSet<QString> families;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        // Skips a line without a tab (-1) and one whose name is empty (0). "Open Sans", a tab and
        // a category gives "open sans".
        if (tab <= 0)
            continue;
        const QString family = QString::fromUtf8(line.left(tab)).trimmed();
        if (!family.isEmpty())
            families.insert(family.toLower());
    }
    return families;
}

bool FontInstaller::isInCatalog(const QString& family)
{
    // The static initialiser runs once per process, at the first question. If the resource cannot
    // be opened it is not tried again, and the empty set then answers false for every family.
    static const bool loaded = [] {
        coreInitResources();
        QFile file(QStringLiteral(":/Font Catalog"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qDebug("FontInstaller: no :/Font Catalog resource -- cannot fetch fonts");
            return false;
        }
        catalogSet() = parseCatalog(file.readAll());
        return true;
    }();
    (void)loaded;
    return catalogSet().contains(family.trimmed().toLower());
}

// Characters outside the set are dropped, not replaced: "A/B Sans.2" becomes "AB Sans2".
// isDownloaded() and downloadFamily() must both build their paths from this, or a saved font would
// not be found again.
QString FontInstaller::fileStem(const QString& family)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9 _-]"));
    QString stem = family;
    stem.remove(other);
    return stem.trimmed();
}

QString FontInstaller::queryFamily(const QString& family)
{
    QString out;
    for (const QChar c : family) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            out += c;
        else if (u == ' ')
            out += QLatin1Char('+');
        else
            for (const char byte : QString(c).toUtf8())
                out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Asks for weight 400 alone; "Open Sans" ends the address with "css2?family=Open+Sans:wght@400".
QUrl FontInstaller::styleSheetUrl(const QString& family)
{
    return QUrl(styleSheetHost() + QStringLiteral("css2?family=%1:wght@400").arg(queryFamily(family)));
}

QString FontInstaller::fontFileAddress(const QString& styleSheet, const QString& fileHost)
{
    // The host is escaped so that its dots match only dots, and its closing slash makes the host
    // name end there. "[^)]*" keeps the match inside one pair of brackets, and the capture leaves
    // out "url(" and ")".
    const QRegularExpression address(QStringLiteral("url\\((%1[^)]*\\.ttf)\\)")
                                         .arg(QRegularExpression::escape(withSlash(fileHost))));
    const QRegularExpressionMatch match = address.match(styleSheet);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool FontInstaller::downloadFamily(const QString& family, QString* error)
{
    if (family.trimmed().isEmpty())
        return fail(family, QStringLiteral("no family name"), error);
    if (!isInCatalog(family))
        return fail(family, QStringLiteral("not in the Google Fonts catalog"), error);
    const QString target = userFontsDir() + QLatin1Char('/') + fileStem(family) + QStringLiteral(".ttf");
    // A file saved earlier is registered again without any request; if the database refuses it,
    // the download goes on and overwrites it.
    if (QFileInfo::exists(target) && addCommercialFont(target) >= 0)
        return true;

    // Dividing by 1000.0 keeps fractions: 30000 reads "30" and 1500 reads "1.5".
    const QString stalled = QStringLiteral("the web font service did not answer within %1 s")
                                .arg(QString::number(s_timeoutMs / 1000.0));
    // Serves both requests. It owns the replies, so it must outlive the blocks that read them.
    QNetworkAccessManager manager;
    QString sheet;
    {
        auto reply = fetch(manager, styleSheetUrl(family));
        if (!reply)
            return fail(family, stalled, error);
        sheet = QString::fromUtf8(reply->readAll());
    }
    const QString address = fontFileAddress(sheet, fontFileHost());
    if (address.isEmpty())
        return fail(family, QStringLiteral("no download found"), error);

    QByteArray body;
    {
        auto reply = fetch(manager, QUrl(address));
        if (!reply)
            return fail(family, stalled, error);
        if (reply->error() != QNetworkReply::NoError)
            return fail(family, reply->errorString(), error);
        body = reply->readAll();
    }
    // A body of 999 bytes or fewer counts as empty, before the target file is touched; 1000 bytes
    // pass.
    if (body.size() <= 999)
        return fail(family, QStringLiteral("download was empty"), error);

    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(family, QStringLiteral("could not save the font"), error);
    const bool written = file.write(body) == body.size();
    file.close();
    // A partly written file must go, since isDownloaded() judges by existence alone.
    if (!written) {
        QFile::remove(target);
        return fail(family, QStringLiteral("could not save the font"), error);
    }
    // Registration is the test of whether the bytes are a usable font; a refused file is removed
    // for the same reason as a partial one.
    if (addCommercialFont(target) < 0) {
        QFile::remove(target);
        return fail(family, QStringLiteral("font failed to load"), error);
    }
    qDebug("FontInstaller: fetched \"%s\" from Google Fonts", family.toLocal8Bit().constData());
    return true;
}
