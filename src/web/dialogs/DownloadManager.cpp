/*
 * Asks the update service which versions it offers, fetches files from the update and pattern
 * services, and keeps them in one folder per kind. checkForUpdate() fills the lists of sizes and
 * digests that a later download of firmware, installers or readmes is measured against, so it has
 * to come first. downloadFile() either waits for the file or notes the observer in m_pending and
 * returns; the reply runs through a Store, which writes it, and _finish() tells the observers. An
 * empty stored name means that nothing was stored.
 */
#include "web/dialogs/DownloadManager.h"

#include "core/QueuedCall.h"
#include "core/StreamingSaveFile.h"
#include "core/TykSettings.h"
#include "core/dialogs/TykMessageBox.h"
#include "web/AccountAddress.h"
#include "web/NetworkManager.h"
#include "web/dialogs/DownloadProgress.h"
#include "widgets/StatusButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <openssl/evp.h>

#include <algorithm>

// The download manager's pictures (":/Download"), registered once: a static
// library's resources are not linked in unless asked for.
static void registerDownloadPictures()
{
    // The macro declares a function of its own and must be used outside any namespace, so this
    // helper cannot move into the unnamed one below.
    Q_INIT_RESOURCE(webdialogs);
}

DownloadManager* DownloadManager::_pSelf = nullptr;
const char* const DownloadManager::UpdateUrlKey = "update/baseUrl";
const char* const DownloadManager::PatternUrlKey = "patterns/baseUrl";

namespace {

// Indexed by DLTypeEnum, so the order must follow the enum. The same words name the download
// folders, the "name" item of a check address and the keys of checkedKey(); a changed word would
// lose sight of files and records already there.
const char* const TypeNames[6] = {"Firmware", "Plankwise", "Readme", "Project", "Pattern", "Library"};
const char* const FirmwareNames[3] = {"MWM", "TVF", "TBF"};
const QString ChannelFile = QStringLiteral("update.txt");

// Zero stands for text that is no number, so a channel word such as "beta" in a number's place
// counts as 0, and "012" reads as 12.
int toInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// For firmware this gives "downloads/checked/Firmware/" and the file's name. Store::finish()
// writes size and digest under it, so a reader must build the key from the same kind and stored
// name.
QString DownloadManager::checkedKey(DLTypeEnum kind, const QString& file)
{
    return QStringLiteral("downloads/checked/") + typeName(kind) + QLatin1Char('/') + file;
}

namespace {

QString channelPath()
{
    return TykSettings::downloadDir() + QLatin1Char('/') + ChannelFile;
}

} // namespace

DownloadManager* DownloadManager::getInstance()
{
    if (!_pSelf)
        _pSelf = new DownloadManager();
    return _pSelf;
}

DownloadManager::DownloadManager()
{
    QDir().mkpath(TykSettings::downloadDir());
    for (int kind = Firmware; kind <= Library; ++kind)
        _scanDownloadDir(DLTypeEnum(kind));
    // The root must be set before the loop below, since path() for firmware is built on it.
    m_firmwareRoot = TykSettings::libraryDir() + QStringLiteral("/firmware");
    QDir().mkpath(m_firmwareRoot);
    for (int kind = MWM; kind <= TBF; ++kind)
        QDir().mkpath(path(FWTypeEnum(kind)));
}

DownloadManager::~DownloadManager() = default;

QUrl DownloadManager::updateBaseUrl()
{
    return QUrl(TykSettings()
                    .value(QLatin1String(UpdateUrlKey), QStringLiteral("https://update.hobbelstane.com"))
                    .toString());
}

QUrl DownloadManager::patternBaseUrl()
{
    return QUrl(TykSettings()
                    .value(QLatin1String(PatternUrlKey), QStringLiteral("https://api.hobbelstane.com"))
                    .toString());
}

QString DownloadManager::typeName(DLTypeEnum kind)
{
    return QString::fromLatin1(TypeNames[kind]);
}

// ---------------------------------------------------------------- folders

void DownloadManager::_scanDownloadDir(DLTypeEnum kind)
{
    // Read afresh from disk, so files added or deleted by hand are noticed. The last sort decides
    // the order: descending by character code, so that with zero-padded versions "6_013" stands
    // before "6_012".
    QStringList& files = m_files[kind];
    files.clear();
    QDir folder(path(kind));
    if (!folder.exists())
        QDir().mkpath(folder.path());
    files = folder.entryList(QDir::Files, QDir::Name | QDir::Reversed);
    std::sort(files.begin(), files.end(), std::greater<QString>());
}

QStringList DownloadManager::getFileList(DLTypeEnum kind)
{
    _scanDownloadDir(kind);
    return m_files.value(kind);
}

// The name is joined as it stands, so one that comes from a server has to pass safeFileName()
// first.
QString DownloadManager::path(DLTypeEnum kind, const QString& name) const
{
    QString result = TykSettings::downloadDir() + QLatin1Char('/') + typeName(kind);
    if (!name.isEmpty())
        result += QLatin1Char('/') + name;
    return result;
}

QString DownloadManager::path(FWTypeEnum kind, const QString& name) const
{
    QString result = m_firmwareRoot + QLatin1Char('/') + QString::fromLatin1(FirmwareNames[kind]);
    if (!name.isEmpty())
        result += QLatin1Char('/') + name;
    return result;
}

bool DownloadManager::isDownloaded(DLTypeEnum kind, const QList<QString>& version) const
{
    if (version.size() < 2)
        return false;
    // Names are matched by the underscore form, {"6", "012", "00123"} as "6_012_00123". The list
    // may be older than the folder, so a match counts only while its file is there and holds
    // something; otherwise a deleted or emptied file would keep its update from being offered.
    const QString text = formatVersion(version, QLatin1Char('_'));
    for (const QString& name : m_files.value(kind)) {
        if (!name.contains(text))
            continue;
        const QFileInfo file(path(kind, name));
        if (file.isFile() && file.size() > 0)
            return true;
        qDebug("isDownloaded: \"%s\" is listed but %s -- offering it again", qPrintable(name),
               file.exists() ? "is empty" : "is not on disk");
    }
    return false;
}

// ---------------------------------------------------------------- versions

QList<QString> DownloadManager::extractVersion(const QString& text)
{
    // One digit, three digits, then optionally five digits and a channel after a comma, found
    // anywhere in the text: "6_012_00123,beta" gives {"6", "012", "00123", "beta"}. Without the
    // five digits the channel moves up, as "6.012,beta" gives {"6", "012", "beta"}, so index 2 is
    // not always a number.
    static const QRegularExpression grammar(QStringLiteral("(\\d)[\\._](\\d{3})([\\._](\\d{5}))?(,(\\w+))?"));
    const QRegularExpressionMatch match = grammar.match(text);
    if (!match.hasMatch())
        return {};
    QList<QString> parts{match.captured(1), match.captured(2)};
    if (!match.captured(4).isEmpty())
        parts << match.captured(4);
    if (!match.captured(6).isEmpty())
        parts << match.captured(6);
    return parts;
}

QString DownloadManager::formatVersion(const QList<QString>& parts, QChar separator)
{
    if (parts.size() < 2)
        return QString();
    QString text = QStringLiteral("%1%2%3")
                       .arg(parts[0], 1)
                       .arg(separator)
                       .arg(toInt(parts[1]), 3, 10, QLatin1Char('0'));
    // A third part that is zero or no number is left out: with a dot, {"6", "12", "beta"} becomes
    // "6.012" and {"6", "12", "123"} becomes "6.012.00123".
    if (parts.size() > 2 && toInt(parts[2]) != 0)
        text += separator + QStringLiteral("%1").arg(toInt(parts[2]), 5, 10, QLatin1Char('0'));
    return text;
}

int DownloadManager::vercmp(const QList<QString>& a, const QList<QString>& b)
{
    // An empty version ranks below any other and equals another empty one. The rest compare as
    // numbers with a missing part as 0, so {"6", "012"} equals {"6", "012", "00000"}; a channel at
    // index 3 does not count.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    for (int i = 0; i < 3; ++i) {
        const int x = i < a.size() ? toInt(a[i]) : 0;
        const int y = i < b.size() ? toInt(b[i]) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// ---------------------------------------------------------------- update checks

QString DownloadManager::systemName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("mac");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

QUrl DownloadManager::genUrl(DLTypeEnum kind, int a, int b, int c) const
{
    // Relies on the order of the enum: kinds up to Readme belong to the update service, later ones
    // to the pattern service. For the latter, a is the item's id and b and c go unused.
    if (kind > Readme) {
        QUrl url = patternBaseUrl();
        // The path is taken decoded because setPath() reads its text as decoded by default; an
        // encoded one would have its percent signs encoded again. Trailing slashes go, so a base
        // path "/x/" does not yield "/x//api.php".
        url.setPath(url.path(QUrl::FullyDecoded).remove(QRegularExpression(QStringLiteral("/+$"))) +
                    QStringLiteral("/api.php/Patterns/download/id/%1").arg(a));
        if (kind == Library)
            url.setQuery(QUrlQuery({{QStringLiteral("fmt"), QStringLiteral("mpn5")}}));
        return url;
    }
    QUrl url = updateBaseUrl();
    url.setPath(url.path(QUrl::FullyDecoded).remove(QRegularExpression(QStringLiteral("/+$"))) +
                QStringLiteral("/check.php"));
    // 6, 12 and 123 make "6.012.00123"; a last part of 0 is left out.
    QString version = QStringLiteral("%1.%2").arg(a).arg(b, 3, 10, QLatin1Char('0'));
    if (c != 0)
        version += QStringLiteral(".%1").arg(c, 5, 10, QLatin1Char('0'));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("os"), systemName());
    query.addQueryItem(QStringLiteral("name"), typeName(kind));
    query.addQueryItem(QStringLiteral("version"), version);
    url.setQuery(query);
    return url;
}

bool DownloadManager::parseCheckReply(const QMap<QString, QVariant>& reply, QStringList* versions,
                                      QHash<QString, FileCheck>* files)
{
    versions->clear();
    files->clear();
    if (reply.value(QStringLiteral("status")).toString() != QLatin1String("OK"))
        return false;
    // An OK reply without a version list is still an answer: true with nothing offered, unlike
    // false, which marks a reply that cannot be used.
    const QVariant listed = reply.value(QStringLiteral("version"));
    if (listed.typeId() != QMetaType::QVariantList)
        return true;
    for (const QVariant& entry : listed.toList()) {
        if (entry.typeId() != QMetaType::QString)
            continue;
        const QString text = entry.toString();
        if (extractVersion(text).isEmpty() || versions->contains(text))
            continue;
        // The service's order is kept, because checkForUpdate() takes the first version not yet
        // downloaded.
        versions->append(text);
    }
    // {"6.012.00123": {"size": bytes, "sha256": hex}}: a file listed for a
    // version not in the list, or with a size or digest that does not
    // read, is no file.
    const QVariantMap listedFiles = reply.value(QStringLiteral("files")).toMap();
    for (auto it = listedFiles.constBegin(); it != listedFiles.constEnd(); ++it) {
        if (!versions->contains(it.key()) || it.value().typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap file = it.value().toMap();
        const QVariant size = file.value(QStringLiteral("size"));
        const QString digest = file.value(QStringLiteral("sha256")).toString();
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
        bool ok = false;
        const double bytes = size.toDouble(&ok);
        if (!ok ||
            (size.typeId() != QMetaType::Double && size.typeId() != QMetaType::LongLong &&
             size.typeId() != QMetaType::Int) ||
            bytes < 0 || bytes > double(InstallerCap) || bytes != double(qint64(bytes)) ||
            !hex.match(digest).hasMatch())
            continue;
        files->insert(it.key(), {qint64(bytes), QByteArray::fromHex(digest.toLatin1())});
    }
    return true;
}

QUrl DownloadManager::checkUrl(DLTypeEnum kind, int major) const
{
    // A major of 6 asks with the version "6.000".
    QUrl url = genUrl(kind, major, 0, 0);
    const QString channel = getUpdateType();
    if (!channel.isEmpty()) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("type"), channel);
        url.setQuery(query);
    }
    return url;
}

bool DownloadManager::checkForUpdate(DLTypeEnum kind, int major, QList<QString>& newest, bool showMessage)
{
    // Cleared before anything can fail, so that after a failed check no size or digest of an
    // earlier one is left to admit a file.
    m_listed[kind].clear();
    m_listedFiles[kind].clear();
    const QUrl url = checkUrl(kind, major);
    QMap<QString, QVariant> reply;
    if (AccountAddress::checkCredentials(url, "DownloadManager"))
        reply = NetworkManager::instance()->get(url, {}, CheckTimeout);
    if (reply.isEmpty()) {
        qDebug("DownloadManager::checkForUpdate: could not reach %s", qPrintable(url.toString()));
        if (showMessage)
            TykMessageBox::warning(QApplication::focusWidget(), 17, updateBaseUrl().host(), QString());
        return false;
    }
    QStringList versions;
    QHash<QString, FileCheck> files;
    if (!parseCheckReply(reply, &versions, &files))
        return false;
    // After a failure above, newest keeps what the caller put in. From here it is the first listed
    // version without a file, in the service's order and not by vercmp(). False can also mean that
    // all are downloaded, and the lists are filled even then.
    newest.clear();
    for (const QString& text : versions) {
        const QList<QString> parts = extractVersion(text);
        if (newest.isEmpty() && !isDownloaded(kind, parts))
            newest = parts;
    }
    m_listed[kind] = versions;
    m_listedFiles[kind] = files;
    return !newest.isEmpty();
}

bool DownloadManager::latestAvailable(DLTypeEnum kind, int major, QList<QString>& latest)
{
    QList<QString> newest;
    // Called for the list it leaves in m_listed. Its answer is ignored, because false also comes
    // when every listed version is already downloaded.
    checkForUpdate(kind, major, newest, false);
    latest.clear();
    for (const QString& text : m_listed.value(kind)) {
        const QList<QString> parts = extractVersion(text);
        if (parts.isEmpty())
            continue;
        // Only a strictly newer version replaces the last, so of two equal ones the first listed
        // stays.
        if (latest.isEmpty() || vercmp(parts, latest) == 1)
            latest = parts;
    }
    return !latest.isEmpty();
}

QString DownloadManager::getUpdateType() const
{
    QFile file(channelPath());
    // No file means the default, while a file that cannot be opened or holds only blanks gives an
    // empty channel, and checkUrl() then sends no type.
    if (!file.exists())
        return TykSettings::isBeta() ? QStringLiteral("release,beta") : QStringLiteral("release");
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The first word only: the channel is one word, a line of the user's.
    const QString text = QString::fromUtf8(file.read(4096));
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

void DownloadManager::setUpdateType(const QString& channel)
{
    if (channel.isEmpty() || channel == QLatin1String("release")) {
        QFile::remove(channelPath());
        return;
    }
    QSaveFile file(channelPath());
    if (file.open(QIODevice::WriteOnly)) {
        // QSaveFile replaces the old file only at commit(), so a failed write leaves the earlier
        // channel in force.
        file.write(channel.toUtf8());
        file.commit();
    }
}

void DownloadManager::_setUpdateAvailable(bool available)
{
    // The button may not exist yet; then nothing is shown, and the action is made at a later call.
    StatusButton* button = StatusButton::_pInstance;
    if (!m_installAction && button) {
        // Made once and kept for the process: the status button's menu
        // lists it while an update is offered.
        registerDownloadPictures();
        m_installAction =
            new QAction(QIcon(QStringLiteral(":/Download")), QStringLiteral("Install Update"), this);
        connect(m_installAction, &QAction::triggered, this, &DownloadManager::installUpdateRequested);
    }
    if (!m_installAction || !button)
        return;
    if (!available) {
        button->removeMenuAction(m_installAction);
        return;
    }
    // The menu is not given a second copy of the action, but the message is shown at each call.
    if (!button->menu() || !button->menu()->actions().contains(m_installAction))
        button->addMenuAction(m_installAction);
    TykMessageBox::information(QApplication::focusWidget(), 88, QString(), QString());
}

// ---------------------------------------------------------------- downloads

// One download on its way into its folder: the reply's head checked before
// any byte is kept, the body written to a temporary file beside the target
// and hashed as it comes, the file renamed into place only once the reply is
// whole and matches what the update service listed.
class DownloadManager::Store : public NetworkBodySink {
public:
    // A Store takes one reply: bodyStarts() and bodyData() as it arrives, finish() once at the
    // end. Its flags are not reset, so another download needs a new Store.
    Store(DownloadManager* manager, DLTypeEnum kind, const QString& name)
        : m_manager(manager), m_kind(kind), m_name(name)
    {
        m_hashing.setMaxThreadCount(1);
    }
    ~Store() override
    {
        // Queued pieces use m_sha and this object, so the thread has to be idle before either
        // goes.
        _stopHashing();
        EVP_MD_CTX_free(m_sha);
    }

    bool bodyStarts(const QMap<QString, QVariant>& head) override
    {
        // Set even when the reply is refused, so that finish() does not take it for one that did
        // not stream and start it again.
        m_started = true;
        m_wanted = _prepare(head);
        return m_wanted;
    }

    bool bodyData(const QByteArray& bytes) override
    {
        if (!m_wanted)
            return false;
        // With 1000 bytes listed and two pieces of 600, the second brings the count to 1200 and is
        // not written.
        m_received += bytes.size();
        // Past the listed size it is no longer the listed file.
        if (m_kind <= Readme && m_received > m_check.size) {
            m_out->cancelWriting();
            m_tooLong = true;
            m_wanted = false;
            return false;
        }
        // Hashed on a thread of its own, in order: the event loop takes the
        // next bytes at once rather than letting them pile up meanwhile.
        if (m_sha) {
            // The lambda holds its own QByteArray, which shares the data, so the piece lives until
            // it has been hashed.
            const bool handed = QueuedCall::startInPool(m_hashing, [this, bytes] {
                if (!m_hashFailed && EVP_DigestUpdate(m_sha, bytes.constData(), size_t(bytes.size())) != 1)
                    m_hashFailed = true;
            });
            // Bytes the thread could not be given leave the digest incomplete.
            if (!handed) {
                // The thread is stopped before the flag is set here, as it uses m_hashFailed
                // itself while it runs.
                _stopHashing();
                m_hashFailed = true;
            }
        }
        if (!m_out->append(bytes)) {
            m_writeFailed = true;
            m_wanted = false;
        }
        return m_wanted;
    }

    // The stored name once the decoded reply is in (empty: it failed or was
    // cut short), or empty when nothing was stored. A reply that did not
    // stream brings its whole body along.
    QString finish(const QMap<QString, QVariant>& reply)
    {
        // Bytes may already have been written when the transfer fails, so they are dropped here.
        if (reply.isEmpty())
            return _drop();
        if (!m_started) {
            if (!reply.contains(QStringLiteral("filename")) || !reply.contains(QStringLiteral("mime")) ||
                !reply.contains(QStringLiteral("data")))
                return QString();
            if (bodyStarts(reply))
                bodyData(reply.value(QStringLiteral("data")).toByteArray());
        }
        // Without an open file the head was refused or the file did not open, and there is nothing
        // to drop.
        if (!m_out)
            return QString();
        if (m_writeFailed) {
            qWarning("DownloadManager: cannot write %s -- %s", qPrintable(m_out->fileName()),
                     qPrintable(m_out->errorString()));
            return _drop();
        }
        const char* kindName = TypeNames[m_kind];
        // bodyData() notices only a reply that is too long; one that is too short shows here.
        if (m_kind <= Readme && (m_tooLong || m_received != m_check.size)) {
            qWarning("DownloadManager: %s %s does not match its listed size -- not stored", kindName,
                     qPrintable(m_name));
            return _drop();
        }
        QByteArray digest;
        if (m_kind <= Readme) {
            unsigned char bytes[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            // The digest may be finished, and m_hashFailed read, only after the queued pieces are
            // through. A failure in hashing leaves the digest empty, which counts as a mismatch.
            QueuedCall::waitForDone(m_hashing);
            if (m_sha && !m_hashFailed && EVP_DigestFinal_ex(m_sha, bytes, &length) == 1)
                digest = QByteArray(reinterpret_cast<const char*>(bytes), int(length));
            if (digest.isEmpty() || digest != m_check.sha256) {
                qWarning("DownloadManager: %s %s does not match its listed digest -- not stored", kindName,
                         qPrintable(m_name));
                return _drop();
            }
        }
        // Projects, patterns and libraries have no listed size or digest, so they get here once
        // the reply is whole and written.
        if (!m_out->commit()) {
            qWarning("DownloadManager: cannot write %s -- %s", qPrintable(m_out->fileName()),
                     qPrintable(m_out->errorString()));
            return QString();
        }
        // What was checked is remembered, so that the file is checked again
        // before it is run or stored as firmware, in this run or a later one.
        if (m_kind <= Readme)
            TykSettings().setValue(
                checkedKey(DLTypeEnum(m_folder), m_file),
                QStringLiteral("%1:%2").arg(m_received).arg(QString::fromLatin1(digest.toHex())));
        m_manager->_listStored(m_kind, m_file);
        return m_file;
    }

private:
    // Nothing is stored: the temporary file goes at once.
    QString _drop()
    {
        _stopHashing();
        if (m_out)
            m_out->cancelWriting();
        return QString();
    }

    void _stopHashing()
    {
        // Pieces not yet begun are thrown away, so this is for a digest no longer wanted; finish()
        // waits without clearing when it needs one.
        m_hashing.clear();
        QueuedCall::waitForDone(m_hashing);
    }

    // The checks of the reply's head; true once the temporary file is open.
    bool _prepare(const QMap<QString, QVariant>& head)
    {
        if (!head.contains(QStringLiteral("filename")) || !head.contains(QStringLiteral("mime")))
            return false;
        const QString mime = head.value(QStringLiteral("mime")).toString();
        m_folder = folderKind(m_kind, mime);
        if (m_folder < 0) {
            qWarning("DownloadManager: %s answered as \"%s\" -- not stored", TypeNames[m_kind],
                     qPrintable(mime.left(80)));
            return false;
        }
        m_file = safeFileName(head.value(QStringLiteral("filename")).toString());
        if (m_file.isEmpty()) {
            qWarning("DownloadManager: the server's file name is no plain name -- not stored");
            return false;
        }
        // Installers are run and firmware goes to a machine: only the bytes
        // the update service listed for this version are stored.
        if (m_kind <= Readme) {
            // A negative size is taken to mean that nothing is listed, which is also the case
            // after a failed check.
            m_check = m_manager->listedFile(m_kind, m_name);
            if (m_check.size < 0) {
                qWarning("DownloadManager: %s %s has no listed size and digest -- not stored",
                         TypeNames[m_kind], qPrintable(m_name));
                return false;
            }
            m_sha = EVP_MD_CTX_new();
            // The download goes on even so, and finish() turns it down for want of a digest.
            if (!m_sha || EVP_DigestInit_ex(m_sha, EVP_sha256(), nullptr) != 1)
                m_hashFailed = true;
        }
        const QString dirPath = m_manager->path(DLTypeEnum(m_folder));
        QDir().mkpath(dirPath);
        // The folder is made first because canonicalFilePath() is empty for a path that does not
        // exist. A link is asked for separately, as exists() follows it and is false when its
        // target is missing.
        const QString canonicalDir = QFileInfo(dirPath).canonicalFilePath();
        const QFileInfo target(dirPath + QLatin1Char('/') + m_file);
        // The final path must lie in the folder: no link out of it either.
        if (canonicalDir.isEmpty() || target.isSymLink() || (target.exists() && !target.isFile()) ||
            QFileInfo(target.absolutePath()).canonicalFilePath() != canonicalDir) {
            qWarning("DownloadManager: %s would leave its folder -- not stored", qPrintable(m_file));
            return false;
        }
        m_out = std::make_unique<StreamingSaveFile>(target.absoluteFilePath());
        if (!m_out->open(QIODevice::WriteOnly)) {
            qWarning("DownloadManager: cannot write %s -- %s", qPrintable(target.absoluteFilePath()),
                     qPrintable(m_out->errorString()));
            // Reset so that finish() sees no file and stores nothing.
            m_out.reset();
            return false;
        }
        return true;
    }

    // Not owned; used for the head and again when the stored file is listed, so it has to outlive
    // the Store.
    DownloadManager* m_manager;
    DLTypeEnum m_kind;
    QString m_name;
    int m_folder = -1;
    QString m_file;
    FileCheck m_check;
    std::unique_ptr<StreamingSaveFile> m_out;
    EVP_MD_CTX* m_sha = nullptr;
    qint64 m_received = 0;
    bool m_started = false;
    bool m_wanted = false;
    bool m_hashFailed = false; // by the hashing thread while it runs
    // One thread, so that the pieces are hashed in the order they came.
    QThreadPool m_hashing;
    bool m_writeFailed = false;
    bool m_tooLong = false;
};

QUrl DownloadManager::downloadUrl(DLTypeEnum kind, const QString& name) const
{
    // For the pattern service the name is the item's id in digits; other text becomes id 0.
    if (kind > Readme)
        return genUrl(kind, toInt(name), 0, 0);
    // "6.012.00123,beta" splits into 6, 12, 123 and the channel "beta". value() gives an empty
    // text past the end, so a missing part counts as 0 and a missing channel is left out.
    const QStringList pieces = name.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const QStringList version = pieces.value(0).split(QLatin1Char('.'), Qt::KeepEmptyParts);
    QUrl url = genUrl(kind, toInt(version.value(0)), toInt(version.value(1)),
                      version.size() >= 3 ? toInt(version.value(2)) : 0);
    const QString channel = pieces.value(1);
    if (!channel.isEmpty()) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("type"), channel);
        url.setQuery(query);
    }
    return url;
}

DownloadManager::FileCheck DownloadManager::listedFile(DLTypeEnum kind, const QString& name) const
{
    const QHash<QString, FileCheck> files = m_listedFiles.value(kind);
    // The exact name goes first because the search below ignores the channel: "6_012_00123" also
    // finds an entry "6.012.00123,beta".
    if (files.contains(name))
        return files.value(name);
    // The same version under another spelling (6_012_00123, no channel).
    const QList<QString> wanted = extractVersion(name);
    if (wanted.isEmpty())
        return {};
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QList<QString> parts = extractVersion(it.key());
        if (vercmp(parts, wanted) == 0 &&
            formatVersion(parts, QLatin1Char('.')) == formatVersion(wanted, QLatin1Char('.')))
            return it.value();
    }
    return {};
}

QString DownloadManager::downloadFile(DLTypeEnum kind, const QString& name, DownloadProgress* observer)
{
    const QUrl url = downloadUrl(kind, name);
    qDebug("DownloadManager: requesting %s", qPrintable(url.toString()));
    const qint64 cap = kind == Plankwise ? InstallerCap : FileCap;
    const bool allowed = AccountAddress::checkCredentials(url, "DownloadManager");
    if (!observer) {
        if (!allowed)
            return QString();
        // The network client holds the sink weakly, so this local pointer keeps the Store alive
        // while get() waits.
        const auto store = std::make_shared<Store>(this, kind, name);
        return store->finish(
            NetworkManager::instance()->get(url, {}, s_downloadTimeout, nullptr, cap, store));
    }
    // Keyed by address, not by name: "6.012.00123" and "6.12.123" lead to the same one and share a
    // request.
    auto it = m_pending.find(url);
    if (it != m_pending.end()) {
        // Every observer of a running download hears its end: one request,
        // many listeners (a firmware fetch and a progress dialog).
        qDebug("DownloadManager: %s already downloading -- not requesting it twice",
               qPrintable(url.toString()));
        const bool known = std::any_of(it->observers.cbegin(), it->observers.cend(),
                                       [observer](const Observer& o) { return o.progress == observer; });
        if (!known)
            it->observers.append({observer, name});
        // Empty here, as below, says nothing about success; the observer hears the outcome through
        // complete().
        return QString();
    }
    const auto store = std::make_shared<Store>(this, kind, name);
    // Entered before the request goes out, so that its end finds the entry, whose pointer also
    // keeps the weakly held sink alive.
    m_pending.insert(url, {kind, name, {{observer, name}}, store});
    if (!allowed) {
        // Refused addresses fail as an unreachable service does: later.
        QTimer::singleShot(0, this, [this, url] { _finish(url, {}, true); });
        return QString();
    }
    NetworkManager::instance()->get(url, {}, s_downloadTimeout, this, cap, store);
    return QString();
}

void DownloadManager::abortDownload(DLTypeEnum kind, const QString& name)
{
    const QUrl url = downloadUrl(kind, name);
    // The entry goes first, so a late call for this address finds nothing and the observers hear
    // no end. The null receiver makes abort() drop every request for the address, a waiting one
    // included.
    m_pending.remove(url);
    NetworkManager::instance()->abort(url, nullptr);
}

void DownloadManager::forgetProgress(DownloadProgress* observer)
{
    // An entry left without observers stays until its reply ends, and _finish() then drops it.
    // Lists being walked in netProgress() or _finish() get a null pointer instead, as a removal
    // would pull the elements from under the running loop.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        it->observers.removeIf([observer](const Observer& o) { return o.progress == observer; });
    for (QList<Observer>* delivering : std::as_const(m_delivering))
        for (Observer& o : *delivering)
            if (o.progress == observer)
                o.progress = nullptr;
}

void DownloadManager::netProgress(QUrl url, qint64 received, qint64 total)
{
    const auto it = m_pending.constFind(url);
    if (it == m_pending.constEnd())
        return;
    // A copy, since an observer may start or abort downloads from its callback and so change
    // m_pending. Its address goes on m_delivering so that forgetProgress() can reach it; nested
    // deliveries end in reverse order, so removeLast() takes off the right one.
    QList<Observer> observers = it->observers;
    m_delivering.append(&observers);
    // Observers take int: 3000000000 bytes are told as 2147483647, and a total of -1, an unknown
    // size, passes through.
    const int got = int(qBound(qint64(0), received, qint64(INT_MAX)));
    const int expected = int(qBound(qint64(-1), total, qint64(INT_MAX)));
    for (const Observer& o : observers)
        if (o.progress)
            o.progress->progress(got, expected);
    m_delivering.removeLast();
}

void DownloadManager::netFinished(QUrl url, QMap<QString, QVariant> reply)
{
    _finish(url, reply, false);
}

void DownloadManager::netError(QUrl url, QString text)
{
    qWarning("DownloadManager: FAILED %s -- %s", qPrintable(url.toString()), qPrintable(text));
    _finish(url, {}, true);
}

void DownloadManager::_finish(const QUrl& url, const QMap<QString, QVariant>& reply, bool failed)
{
    const auto it = m_pending.find(url);
    // No entry means the download was aborted or has already ended.
    if (it == m_pending.end())
        return;
    // Taken out of the map before the observers are called, so one that asks for the same address
    // again from complete() starts a new request instead of joining this finished one.
    Pending entry = *it;
    m_pending.erase(it);
    // Nobody listens any more: the download is dropped, not stored.
    if (entry.observers.isEmpty())
        return;
    const QString file = failed || !entry.store ? QString() : entry.store->finish(reply);
    m_delivering.append(&entry.observers);
    // Each observer gets back the name it asked with, which may be spelled unlike the entry's.
    for (const Observer& o : entry.observers)
        if (o.progress)
            o.progress->complete(entry.kind, o.name, file);
    m_delivering.removeLast();
}

QString DownloadManager::safeFileName(const QString& serverName)
{
    QString name = serverName;
    // Only the last piece counts, whichever slash the server uses: "a/b\c.zip" becomes "c.zip",
    // while "a/" leaves nothing and is refused.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    // The leading dot rules out ".", ".." and hidden files. 255 bytes is the usual limit of file
    // systems for one name, counted here in UTF-8 rather than in characters.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.toUtf8().size() > 255)
        return QString();
    // Format characters can turn the direction of text and so show another ending than the file
    // has; a colon sets off a drive or a stream on Windows. Surrogates are refused in pairs too,
    // so a name with a character beyond 16 bits is not stored.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format || c.isSurrogate() || c == QLatin1Char(':'))
            return QString();
    return name;
}

int DownloadManager::folderKind(DLTypeEnum requested, const QString& mimeType)
{
    // Lower case first, because the comparisons are case sensitive. "text/plain; charset=utf-8"
    // still is a readme through startsWith(), while the exact comparisons allow no parameters.
    const QString mime = mimeType.toLower();
    int kind = -1;
    if (mime.startsWith(QLatin1String("application/hobbelstane firmware")))
        kind = Firmware;
    else if (mime == QLatin1String("application/vnd.microsoft.portable-executable") ||
             mime == QLatin1String("application/x-apple-diskimage"))
        kind = Plankwise;
    else if (mime.startsWith(QLatin1String("text/plain")))
        kind = Readme;
    else if (mime == QLatin1String("application/hobbelstane project") ||
             mime == QLatin1String("application/zip"))
        kind = Project;
    else if (mime == QLatin1String("application/hobbelstane pattern"))
        kind = Pattern;
    else if (mime == QLatin1String("application/hobbelstane library"))
        kind = Library;
    if (kind < 0)
        return -1;
    // An answer of another family (an installer for a store request) would
    // land where the update offer finds it: refused.
    if (requested <= Readme)
        return kind == requested ? kind : -1;
    // Within this family the reply may be of another kind than asked for: a pattern request
    // answered as application/zip gives Project.
    return kind > Readme ? kind : -1;
}

QString DownloadManager::_storeFile(DLTypeEnum kind, const QMap<QString, QVariant>& reply,
                                    const QString& name)
{
    // Takes the way of a reply that did not stream: finish() puts the whole "data" through the
    // same checks.
    return Store(this, kind, name).finish(reply);
}

void DownloadManager::_listStored(DLTypeEnum kind, const QString& file)
{
    QStringList& files = m_files[kind];
    // A file stored again under its name is not listed twice; the sort keeps the order of
    // _scanDownloadDir().
    if (!files.contains(file)) {
        files.append(file);
        std::sort(files.begin(), files.end(), std::greater<QString>());
    }
}
