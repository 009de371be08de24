// Opening what the download manager stored: the installer through the
// installed launcher, read-me files in the reader, store projects unpacked
// into the projects folder and opened, store patterns copied into the user's
// patterns, and the names and kinds of downloads.
#include "web/dialogs/DownloadManager.h"

#include "core/CrashReporter.h"
#include "core/FileCopy.h"
#include "core/TykSettings.h"
#include "core/Unzip.h"
#include "core/dialogs/TykMessageBox.h"
#include "library/dialogs/ColWidget.h"
#include "library/dialogs/SaveItemDialog.h"
#include "patterns/Pattern.h"
#include "web/dialogs/CollectionInstall.h"
#include "web/dialogs/FileRevealer.h"
#include "web/dialogs/InstallerLauncher.h"
#include "widgets/ProjectOpener.h"
#include "widgets/TextReader.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <openssl/evp.h>

namespace {

// Indexed directly by the DLTypeEnum value, so the order must follow the enum from Firmware to
// Library. The same texts begin the file names that open() builds from a version and are what
// nameToType() looks for, so changing one changes which stored files are found.
const char* const OpenTypeNames[6] = {"Firmware", "Plankwise", "Readme", "Project", "Pattern", "Library"};
// The smallest file taken for an installer: anything less is a download that
// did not finish.
constexpr qint64 InstallerMinimum = 1048576;

// Shared by the whole program and empty until setProjectOpener() is called. It is asked anew for
// each project folder, so it may name a different window each time; with no function or a null
// answer, project files are only logged.
std::function<ProjectOpener*()> s_projectOpener;

// The SHA-256 of a file read in pieces (installers are large); empty when it
// cannot be read.
QByteArray fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // One exit serves both failures, because EVP_MD_CTX_free() accepts a null context.
    if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return {};
    }
    // One piece is 1 MiB. It may start uninitialized because only the `got` bytes just read are
    // hashed, which matters for the shorter last piece.
    QByteArray piece(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        // A negative count is a read error and zero is the end of the file. Treating both as the
        // end would return a valid-looking digest of half a file.
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context, piece.constData(), size_t(got)) != 1) {
            ok = false;
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // After an error the digest is not finished, but the context is still freed below. On success
    // `length` is 32, the size _stillAsListed() insists on.
    ok = ok && EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    return ok ? QByteArray(reinterpret_cast<const char*>(digest), int(length)) : QByteArray();
}

// A download's name as the folders hold it: one plain component.
bool plainDownloadName(const QString& name)
{
    // Refuses a name instead of repairing it: if cleaning would alter even one character, the name
    // does not pass. Callers can therefore use the name unchanged in a path.
    return !name.isEmpty() && DownloadManager::safeFileName(name) == name;
}

// Whether two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b)
{
    QFile first(a), second(b);
    // Differing sizes settle the matter without reading. A file that cannot be opened also counts
    // as different, so _installPattern() then picks another name rather than taking the pattern as
    // already present.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    // Compares 64 KiB at a time. Two empty files skip the loop and count as equal.
    while (!first.atEnd()) {
        const QByteArray x = first.read(1 << 16);
        if (x != second.read(1 << 16))
            return false;
    }
    return second.atEnd();
}

// QFileInfo::exists() follows links and reports false for one whose target is gone. The second
// test makes such a name count as taken, so no copy is aimed at it.
bool existsAtAll(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

void DownloadManager::setProjectOpener(std::function<ProjectOpener*()> opener)
{
    s_projectOpener = std::move(opener);
}

QString DownloadManager::getTypeName(DLTypeEnum kind) const
{
    if (kind < Firmware || kind > Library)
        return QString();
    return QString::fromLatin1(OpenTypeNames[kind]);
}

// Two passes, so an exact name wins over a partial one. The second pass ignores case and takes the
// first kind found in enum order: "plankwise readme" gives Plankwise, which is tried before
// Readme. The result is -1 when nothing matches, so check it before casting to DLTypeEnum.
int DownloadManager::nameToType(QString name) const
{
    for (int kind = Firmware; kind <= Library; ++kind)
        if (name == QLatin1String(OpenTypeNames[kind]))
            return kind;
    for (int kind = Firmware; kind <= Library; ++kind)
        if (name.contains(QLatin1String(OpenTypeNames[kind]), Qt::CaseInsensitive))
            return kind;
    return -1;
}

bool DownloadManager::open(DLTypeEnum kind, QString name)
{
    if (kind < Firmware || kind > Library)
        return false;
    // Names come from the folder listing; one that is no plain name would
    // lead out of the kind's folder.
    if (!plainDownloadName(name)) {
        qDebug("DownloadManager::open: \"%s\" is no download name", qPrintable(name.left(200)));
        return false;
    }
    const QString file = path(kind, name);
    switch (kind) {
    case Firmware:
        return _openFirmware(name, file);
    case Plankwise:
        return _launchInstaller(file);
    case Readme:
        // Checked before the reader opens, so text that changed on disk since it was stored is not
        // displayed.
        if (!_stillAsListed(Readme, name)) {
            qWarning("DownloadManager::open: the release notes \"%s\" are not as listed -- not shown",
                     qPrintable(name));
            return false;
        }
        openReader(QApplication::activeWindow(), QStringLiteral("Readme"), file, false);
        return true;
    case Project: {
        const bool unpacked = extract(file);
        if (unpacked) {
            QString base = QFileInfo(file).fileName();
            // Cuts at the first dot exactly as extract() does, so both arrive at the same folder:
            // "Bench.v2.zip" was unpacked into "Bench" and is opened from there. Change the two
            // together.
            base = base.left(base.indexOf(QLatin1Char('.')));
            _openProjectFiles(TykSettings::projectsDir() + QLatin1Char('/') + base);
        }
        return unpacked;
    }
    case Pattern:
        return _installPattern(name, file);
    case Library:
        return _openCollection(name, file);
    }
    return false;
}

// Turns a text holding a kind and a version into the name of a stored file, then hands it to the
// overload above, which checks that name again. Only firmware, installers and read-me files are
// named by version; the other kinds end in the default case and give false.
bool DownloadManager::open(const QString& name)
{
    const int kind = nameToType(name);
    if (kind < 0) {
        qDebug("DownloadManager::open: \"%s\" names no download type", qPrintable(name));
        return false;
    }
    const QList<QString> version = extractVersion(name);
    if (version.size() < 2) {
        // No version: nothing to build a download's name from.
        qDebug("DownloadManager::open: \"%s\" carries no version", qPrintable(name));
        return false;
    }
    QString built = QStringLiteral("%1_%2").arg(getTypeName(DLTypeEnum(kind)), formatVersion(version, QLatin1Char('_')));
    switch (kind) {
    case Firmware:
        // The first version part is compared as text: "3" selects ".mwm" and anything else ".pkg".
        built += version.first() == QLatin1String("3") ? QStringLiteral(".mwm") : QStringLiteral(".pkg");
        break;
    case Plankwise:
        built += QStringLiteral(".dmg");
        break;
    case Readme:
        built += QStringLiteral(".txt");
        break;
    default:
        return false;
    }
    return open(DLTypeEnum(kind), built);
}

// Tests run from cheap to costly: a regular file that is no link, then a usable size and digest to
// compare with, then the size, and only then the hash of the whole file. With nothing to compare
// against the answer is false, so an unknown file is refused.
bool DownloadManager::_stillAsListed(DLTypeEnum kind, const QString& name) const
{
    const QFileInfo info(path(kind, name));
    if (!info.isFile() || info.isSymLink())
        return false;
    // What was checked when the file was stored; else what the last check listed.
    FileCheck check;
    // The setting holds "size:digest in hex", so "2097152:" followed by 64 hex digits gives a size
    // of 2097152 and a 32-byte digest. A missing setting splits into a single empty part and
    // leaves the choice to the listing.
    const QStringList recorded = TykSettings().value(checkedKey(kind, name)).toString().split(QLatin1Char(':'));
    if (recorded.size() == 2) {
        bool ok = false;
        check.size = recorded[0].toLongLong(&ok);
        check.sha256 = QByteArray::fromHex(recorded[1].toLatin1());
        if (!ok)
            check.size = -1;
    }
    // A damaged record is treated like a missing one: size and digest are then both taken from the
    // listing, never one from each source.
    if (check.size < 0 || check.sha256.size() != 32)
        check = listedFile(kind, name);
    if (check.size < 0 || check.sha256.size() != 32 || info.size() != check.size)
        return false;
    // An unreadable file hashes to an empty array, which cannot equal the 32 bytes required above.
    return fileSha256(info.filePath()) == check.sha256;
}

bool DownloadManager::_launchInstaller(const QString& path)
{
    // The flag is set only after a launch that really started, so a failed or handed-over one can
    // be tried again in the same session.
    if (s_installerLaunched) {
        qDebug("update: installer already launched -- ignoring this Install");
        return true;
    }
    const QFileInfo info(path);
    const qint64 size = info.isFile() ? info.size() : -1;
    // The limit is inclusive: 1048576 bytes pass and 1048575 do not. A missing file or a folder
    // has size -1 here, which is what the log then shows.
    if (!info.isFile() || size < InstallerMinimum) {
        qDebug("update: installer missing or too small at \"%s\" (%lld bytes) -- not launching, not closing",
               qPrintable(path), size);
        TykMessageBox::warning(QApplication::activeWindow(), 18, QString(), QString(), QString(), QString(), 0, -1);
        return false;
    }
    // Checked again now: the file may have changed since it was stored.
    if (!_stillAsListed(Plankwise, info.fileName())) {
        qWarning("update: installer \"%s\" is not the file the update service listed -- not launching",
                 qPrintable(path));
        TykMessageBox::warning(QApplication::activeWindow(), 18, QString(), QString(), QString(), QString(), 0, -1);
        return false;
    }
    qDebug("update: launching installer \"%s\" (%lld bytes)", qPrintable(path), size);
    // Only Started goes on to the shutdown steps below. The other two results return first, so the
    // program stays open when no installer is running.
    switch (InstallerLauncher::instance()->launch(path)) {
    case InstallerLauncher::Failed:
        qDebug("update: open failed for %s", qPrintable(path));
        return false;
    case InstallerLauncher::Handed:
        qDebug("update: this desktop cannot run \"%s\" -- the download page was opened", qPrintable(path));
        return false;
    case InstallerLauncher::Started:
        break;
    }
    s_installerLaunched = true;
    _setUpdateAvailable(false);
    CrashReporter::markCleanExit();
    // Closing waits for the event loop, so this function and its callers return before any window
    // begins to close.
    QTimer::singleShot(0, qApp, [] { QApplication::closeAllWindows(); });
    return false;
}

// Takes the path with or without ".zip", since openProject() passes the bare project name. A path
// ending in "Bench" reads "Bench.zip" and unpacks into "Bench" under the projects folder.
bool DownloadManager::extract(const QString& path)
{
    const QString archive = path.endsWith(QLatin1String(".zip")) ? path : path + QStringLiteral(".zip");
    const QString fileName = QFileInfo(archive).fileName();
    const QString base = fileName.left(fileName.indexOf(QLatin1Char('.')));
    // ".zip" has no base name: its folder would be the projects folder itself.
    if (base.isEmpty()) {
        qDebug("DownloadManager::extract: \"%s\" names no project folder", qPrintable(fileName));
        return false;
    }
    const QString target = TykSettings::projectsDir() + QLatin1Char('/') + base;
    const QFileInfo existing(target);
    // A link or plain file in the folder's place is refused without a question, because unpacking
    // through a link would write outside the projects folder.
    if (existing.isSymLink() || (existing.exists() && !existing.isDir()))
        return false;
    if (existing.isDir()) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Overwrite?"),
                        QStringLiteral("Directory exists. Overwrite contents?"), QMessageBox::Ok | QMessageBox::Cancel);
        // Cancel is the default, so pressing Enter by habit leaves the existing project untouched.
        ask.setDefaultButton(QMessageBox::Cancel);
        if (ask.exec() != QMessageBox::Ok)
            return false;
    }
    Unzip unzip(archive);
    if (!unzip.init())
        return false;
    // All or nothing, within the caps: a failed unpack leaves no half project.
    if (!unzip.extractAll(QFileInfo(target).absoluteFilePath())) {
        qDebug("Failed to extract archive %s", qPrintable(QFileInfo(archive).absoluteFilePath()));
        return false;
    }
    return true;
}

bool DownloadManager::openProject(const QString& folder)
{
    // An existing folder is opened as it is. Only a missing one is unpacked from the stored
    // download of the same name, cut at its first dot.
    if (!QFileInfo(folder).isDir()) {
        QString base = QFileInfo(folder).fileName();
        base = base.left(base.indexOf(QLatin1Char('.')));
        if (!base.isEmpty() && plainDownloadName(base))
            extract(path(Project, base));
    }
    // The result of extract() is not needed, because this second look decides. It also catches a
    // `folder` outside the projects folder, which unpacking there would not have created.
    if (!QFileInfo(folder).isDir())
        return false;
    _openProjectFiles(folder);
    return true;
}

void DownloadManager::_openProjectFiles(const QString& folder)
{
    const QDir dir(folder);
    ProjectOpener* opener = s_projectOpener ? s_projectOpener() : nullptr;
    const QStringList projects =
        dir.entryList({QStringLiteral("*.mpc"), QStringLiteral("*.tvn"), QStringLiteral("*.tbn")}, QDir::Files);
    for (const QString& name : projects) {
        // QDir::Files also lists links to files, so they are passed over here: a link in an
        // unpacked project could lead to a file outside it.
        if (QFileInfo(dir.filePath(name)).isSymLink())
            continue;
        if (opener)
            opener->fileOpen(dir.filePath(name), true, false, 0, 0);
        else
            qDebug("DownloadManager: no window to open %s in", qPrintable(dir.filePath(name)));
    }
    // A PDF from a download is never opened by itself: the user asks for it.
    QStringList pdfs;
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        if (!file.isSymLink())
            pdfs << file.absoluteFilePath();
    // A message box needs a QApplication; under a plain core application the projects are handled
    // and the instructions are left unmentioned.
    if (pdfs.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Names the first PDF and counts the rest: three files beginning with "a.pdf" read "a.pdf and
    // 2 more".
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Project Instructions"),
                                QStringLiteral("This project comes with instructions:\n\n%1")
                                    .arg(QFileInfo(pdfs.first()).fileName() +
                                         (pdfs.size() > 1 ? QStringLiteral(" and %1 more").arg(pdfs.size() - 1)
                                                          : QString())),
                                QMessageBox::Close, QApplication::activeWindow());
    box->setObjectName(QStringLiteral("projectInstructions"));
    // show() returns at once and there may be no active window to act as parent, so the box
    // deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QPushButton* show = box->addButton(QStringLiteral("Open Instructions"), QMessageBox::ActionRole);
    // The list is captured by value because the button is clicked after this function has
    // returned. Passing the box as context ends the connection with it.
    QObject::connect(show, &QPushButton::clicked, box, [pdfs] {
        for (const QString& pdf : pdfs)
            QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
    });
    box->show();
}

// Copies a readable pattern into the user's folder and removes the download only once the library
// holds its bytes. Every failure before that leaves the download in place for another try.
bool DownloadManager::_installPattern(const QString& name, const QString& path)
{
    ::Pattern pattern;
    if (!QFileInfo(path).isFile() || !pattern.load(path, false)) {
        // Only a pattern goes into the library: other bytes stay where they are.
        qWarning("DownloadManager: \"%s\" is no readable pattern -- not installed", qPrintable(name));
        return false;
    }
    QString title = pattern.name.trimmed();
    // A pattern without a title takes its file name up to the last dot, so "oak.leaf.ptn" becomes
    // "oak.leaf".
    if (title.isEmpty())
        title = name.left(name.lastIndexOf(QLatin1Char('.')) >= 0 ? name.lastIndexOf(QLatin1Char('.')) : name.size());
    const QString folder = TykSettings::myPatternsDir();
    QDir().mkpath(folder);
    // The library's one cleaning rule, not the server-name check of this class.
    const QString clean = ::safeFileName(title);
    QString target = folder + QLatin1Char('/') + clean + QStringLiteral(".ptn");
    bool present = false;
    // A file of the same name is this pattern only when it holds the same
    // bytes; reliefs of one grid size often have the same byte size.
    for (int counter = 2; existsAtAll(target); ++counter) {
        if (QFileInfo(target).isFile() && !QFileInfo(target).isSymLink() && sameBytes(target, path)) {
            present = true;
            break;
        }
        target = QStringLiteral("%1%2%3 (%4).ptn").arg(folder, QStringLiteral("/"), clean).arg(counter);
    }
    if (!present) {
        // fileCopy() answers with an error text, so an empty string means success.
        const QString failure = fileCopy(path, target);
        if (!failure.isEmpty()) {
            qDebug("DownloadManager: could not install \"%s\" into \"%s\" -- it stays in the download folder",
                   qPrintable(name), qPrintable(folder));
            return false;
        }
    }
    // Reached for a pattern already present as well: the download is then surplus, and the call
    // still reports success.
    del(Pattern, name);
    ColWidget::rescanAll(QStringLiteral("Pattern"));
    return true;
}

bool DownloadManager::del(DLTypeEnum kind, QString name)
{
    if (kind < Firmware || kind > Library || !plainDownloadName(name))
        return false;
    const bool removed = QFile::remove(path(kind, name));
    // The name leaves the list only when the file is really gone, so a file that could not be
    // removed stays listed.
    if (removed)
        m_files[kind].removeAll(name);
    return removed;
}

bool DownloadManager::explore(QString path)
{
    return FileRevealer::instance()->reveal(path);
}

// The one place that spells this key: _openCollection() writes it and installedCollectionDir()
// reads it. Id 42 gives "collections/installed/42".
QString DownloadManager::installedCollectionKey(int id)
{
    return QStringLiteral("collections/installed/%1").arg(id);
}

QString DownloadManager::installedCollectionDir(int id)
{
    if (id <= 0)
        return QString();
    // A remembered folder counts only while it exists, so a collection whose folder the user
    // deleted reads as not installed. The setting itself stays.
    const QString folder = TykSettings().value(installedCollectionKey(id)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

bool DownloadManager::_openCollection(const QString& name, const QString& path)
{
    // One install at a time (its database connection has one name); one asked
    // for meanwhile (from a download that completed during the progress
    // dialog's events) runs once the first has finished.
    if (m_installingCollection) {
        if (!m_queuedCollections.contains(name))
            m_queuedCollections.append(name);
        qDebug("collection install: \"%s\" queued behind the install that runs", qPrintable(name));
        return false;
    }
    const QString stem = name.left(name.lastIndexOf(QLatin1Char('.')) >= 0 ? name.lastIndexOf(QLatin1Char('.')) : name.size());
    bool numeric = false;
    const int id = stem.toInt(&numeric);
    // A stored "42.zip" has store id 42. A stem that is no positive number, such as "Birds", gets
    // 0, and its folder is not remembered.
    const int storeId = numeric && id > 0 ? id : 0;
    QString folder;
    int failed = 0;
    // Must enclose the whole call: events handled during the install can re-enter this method, and
    // the flag sends that second request to the queue.
    m_installingCollection = true;
    const int result = installCollection(path, stem, &folder, &failed);
    m_installingCollection = false;
    // Negative results are error codes, not counts. They are tested first below, so an install
    // that failed is not reported as an empty collection.
    const int installed = qMax(result, 0);
    qDebug("DownloadManager: collection %d -> \"%s\": %d installed, %d failed (rc %d)", storeId, qPrintable(folder),
           installed, failed, result);
    QWidget* parent = QApplication::activeWindow();
    bool ok = false;
    if (result == -2) {
        QMessageBox::information(parent, QStringLiteral("Collection"),
                                 QObject::tr("This collection is still in the Plankwise 5 format, which Plankwise 6 "
                                             "cannot read.  Please contact Hobbelstane support and we will convert it "
                                             "for you."));
    } else if (result < 0) {
        QMessageBox::warning(parent, QStringLiteral("Collection"),
                             QObject::tr("The collection could not be opened.  Please try installing it again."));
    } else if (installed == 0 && failed == 0) {
        QMessageBox::information(parent, QStringLiteral("Collection"),
                                 QObject::tr("This collection has no patterns in it.  Please contact Hobbelstane "
                                             "support."));
    } else if (installed > 0) {
        // Done even when some patterns failed. With 12 installed and 3 failed, the folder is
        // remembered and the download removed, but the user is warned and the result is false.
        if (storeId > 0)
            TykSettings().setValue(installedCollectionKey(storeId), folder);
        del(Library, name);
        ColWidget::rescanAll(QStringLiteral("Pattern"));
        if (failed > 0)
            QMessageBox::warning(parent, QStringLiteral("Collection"),
                                 QObject::tr("%1 patterns were installed, but %2 could not be.  Install the "
                                             "collection again to retry them.")
                                     .arg(installed)
                                     .arg(failed));
        else
            ok = true;
    }
    if (!m_queuedCollections.isEmpty()) {
        const QString next = m_queuedCollections.takeFirst();
        // Starts one queued install, whose own end starts the next. The zero timer lets this call
        // return first, and with `this` as context nothing runs if the manager is destroyed
        // meanwhile.
        QTimer::singleShot(0, this, [this, next] { open(Library, next); });
    }
    return ok;
}
