// The project groups store: folders of the user's projects and their
// information records.
#include "panels/ProjectTools.h"

#include "core/TykSettings.h"
#include "core/Unzip.h"
#include "web/dialogs/PatternQuorrel.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Keeps groups as plain folders under the projects folder; the disk is the only lasting state.
// scan fills m_groups and getProjectList answers from it, so a change made by the static methods
// shows there only after the next scan. Methods that change the disk test the group name with
// isPlainName first, directly or through groupDir or archiveGroup, since path merely joins
// strings. A record is read whole into a map by _readInfo, changed there and written whole by
// _writeInfo. genInfo fills a missing record from the store: it writes the identity first, then
// adds the editable fields through update.
const QStringList listedPatterns{QStringLiteral("*.tvn"), QStringLiteral("*.mpc"), QStringLiteral("*.tbn"),
                                 QStringLiteral("*.pdf"), QStringLiteral("*.png"), QStringLiteral("*.jpg")};

QString infoPath(const QString& group)
{
    return ProjectTools::path(group, QLatin1String(ProjectTools::InfoFile));
}

// The group's folder, or empty for a name that would leave the projects folder.
QString groupDir(const QString& group)
{
    return ProjectTools::isPlainName(group) ? ProjectTools::path(group) : QString();
}

// Moves a file or folder to the desktop's trash. Qt's own call, when it
// cannot make the home trash, "trashes" into the working folder instead; so
// the trash is made first, and an answer outside it is moved back.
bool moveToTrash(const QString& path)
{
    // On a freedesktop system this is the home trash: the moved entry goes to files and its
    // description to info.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return false;
    QString where;
    if (!QFile::moveToTrash(path, &where))
        return false;
    // False after the move back reads as having no trash: the panel then finds the entry still in
    // place and asks whether to delete it for good.
    if (QFileInfo(where).isRelative()) {
        QFile::rename(where, path);
        return false;
    }
    return true;
}

bool removeFiles(const QString& folder)
{
    QDir dir(folder);
    bool ok = true;
    // The removal stands left of && so that it runs for each name even after one has failed.
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
        ok = dir.remove(name) && ok;
    return ok;
}

} // namespace

bool ProjectTools::isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

int ProjectTools::scan()
{
    m_groups.clear();
    QDir root(TykSettings::projectsDir());
    if (!root.exists())
        return 0;
    QSet<QString> seen;
    // Unsorted leaves the order to the file system, so which of two names differing only in case
    // comes first is not fixed.
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        // On a case-sensitive disk "Chairs" and "chairs" can both exist; the
        // first listed stands for both.
        if (!seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            // The record project.xml matches no listed pattern, so it never appears among a
            // group's files. A group with no matching file is still entered, with an empty list.
            m_groups.insert(name,
                            QDir(root.filePath(name)).entryList(listedPatterns, QDir::Files, QDir::Unsorted));
        }
    }
    return int(m_groups.size());
}

QStringList ProjectTools::getProjectList(const QString& group) const
{
    if (group.isEmpty())
        return m_groups.keys();
    return m_groups.value(group);
}

// Joins only, without checking either name: "Chairs" and "a.tvn" give the projects folder plus
// "/Chairs/a.tvn". An empty group would give the projects folder itself, which is why names are
// tested before the result is used to change anything.
QString ProjectTools::path(const QString& group, const QString& file)
{
    const QString folder = TykSettings::projectsDir() + QLatin1Char('/') + group;
    return file.isEmpty() ? folder : folder + QLatin1Char('/') + file;
}

// A bad name, a missing file or another root element gives an empty map, so callers see absent
// fields and not an error. A file damaged half-way gives the elements read before the damage.
ProjectTools::Info ProjectTools::_readInfo(const QString& group)
{
    Info map;
    if (!isPlainName(group))
        return map;
    QFile file(infoPath(group));
    if (!file.open(QIODevice::ReadOnly))
        return map;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Project"))
        return map;
    // The version attribute is not interpreted: any version reads.
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // An element holding elements is an error, which ends the reading.
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            break;
        map.insert(name, text);
    }
    return map;
}

// Elements come out in the map's key order, which readers do not depend on as they look up by
// name. Each key becomes an element name and must be valid as one. The group's folder must already
// exist; nothing here makes it.
bool ProjectTools::_writeInfo(const QString& group, const Info& info)
{
    if (!isPlainName(group))
        return false;
    // A full disk must not cost the group its title, price and store identity.
    QSaveFile file(infoPath(group));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1); // one tab
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("Project"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.000"));
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        xml.writeTextElement(it.key(), it.value());
    xml.writeEndElement();
    xml.writeEndDocument();
    // Until commit the data sits in a temporary file; returning without it drops that file and
    // leaves the old record.
    return !xml.hasError() && file.commit();
}

QString ProjectTools::priceText(double price)
{
    // %g drops trailing zeros and float noise: 12.50 becomes "12.5", and the float 0.1, slightly
    // more than 0.1 as a double, becomes "0.1". 1234567 becomes "1.23457e+06", which toFloat can
    // read.
    return QString::asprintf("%g", price);
}

void ProjectTools::info(const QString& group, QString& title, float& price, QString& keywords,
                        QString& description, QByteArray& thumbnail)
{
    const Info map = _readInfo(group);
    title = map.value(QStringLiteral("Title"));
    bool ok = false;
    price = map.value(QStringLiteral("Price")).toFloat(&ok);
    if (!ok)
        price = 0;
    keywords = map.value(QStringLiteral("Keywords"));
    description = map.value(QStringLiteral("Description"));
    thumbnail = QByteArray::fromBase64(map.value(QStringLiteral("Thumbnail")).toLatin1());
}

// Starts from the record as it stands, so keys not set here, such as Id, OriginalTitle and
// Checksum, survive an edit.
void ProjectTools::update(const QString& group, const QString& title, float price, const QString& keywords,
                          const QString& description, const QByteArray& thumbnail)
{
    Info map = _readInfo(group);
    map.insert(QStringLiteral("Title"), title);
    map.insert(QStringLiteral("Price"), priceText(price));
    map.insert(QStringLiteral("Keywords"), keywords);
    map.insert(QStringLiteral("Description"), description);
    // Picture bytes are not valid XML text, so they are kept as Base64, which is plain ASCII.
    map.insert(QStringLiteral("Thumbnail"), QString::fromLatin1(thumbnail.toBase64()));
    _writeInfo(group, map);
}

// A group without a record gets one holding just the title; genInfo then leaves that group alone,
// because the file exists.
void ProjectTools::setTitle(const QString& group, const QString& title)
{
    Info map = _readInfo(group);
    map.insert(QStringLiteral("Title"), title);
    _writeInfo(group, map);
}

QString ProjectTools::getTitle(const QString& group)
{
    return _readInfo(group).value(QStringLiteral("Title"));
}

QString ProjectTools::getOriginalTitle(const QString& group)
{
    return _readInfo(group).value(QStringLiteral("OriginalTitle"));
}

QString ProjectTools::getChecksum(const QString& group)
{
    return _readInfo(group).value(QStringLiteral("Checksum"));
}

// Gives 0 when there is no record or the text is no number; genInfo likewise takes 0 from the
// store as not found.
int ProjectTools::getId(const QString& group)
{
    return _readInfo(group).value(QStringLiteral("Id")).toInt();
}

QByteArray ProjectTools::getThumbnail(const QString& group)
{
    return QByteArray::fromBase64(_readInfo(group).value(QStringLiteral("Thumbnail")).toLatin1());
}

// Starts from an empty map, so an earlier record is replaced whole. It therefore has to run before
// update, whose fields it would otherwise wipe out.
void ProjectTools::_createStoreInfo(const QString& group, int id, const QString& storeTitle,
                                    const QString& checksum)
{
    Info map;
    map.insert(QStringLiteral("Id"), QString::number(id));
    map.insert(QStringLiteral("OriginalTitle"), storeTitle);
    map.insert(QStringLiteral("Checksum"), checksum);
    _writeInfo(group, map);
}

bool ProjectTools::genInfo(const QString& group, const QString& storeKey)
{
    // An existing record is never overwritten, and the store is not asked for it again.
    if (!isPlainName(group) || QFile::exists(infoPath(group)))
        return false;
    const PatternQuorrel::InfoType found =
        PatternQuorrel::getPatternInfo(storeKey.isEmpty() ? group : storeKey);
    if (found.id == 0)
        return false;
    _createStoreInfo(group, found.id, found.title, found.checksum);
    update(group, found.title, found.price, found.keywords, found.description, found.detail);
    return true;
}

// Reads the folder itself and not m_groups, so the counts are current without a scan.
void ProjectTools::countFiles(const QString& group, int& projects, int& olderProjects, int& documents,
                              int& pictures)
{
    // Zeroed before the name is tested, so a refused name still leaves defined counts.
    projects = olderProjects = documents = pictures = 0;
    const QString folder = groupDir(group);
    if (folder.isEmpty())
        return;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Unsorted)) {
        if (name.endsWith(QLatin1String(".mpc")))
            ++olderProjects;
        else if (name.endsWith(QLatin1String(".tvn")) || name.endsWith(QLatin1String(".tbn")))
            ++projects;
        else if (name.endsWith(QLatin1String(".pdf")))
            ++documents;
        else if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".png")))
            ++pictures;
    }
}

int ProjectTools::create(const QString& group)
{
    if (!isPlainName(group))
        return CreateFailed;
    const QString folder = path(group);
    const QFileInfo entry(folder);
    if (entry.exists())
        return entry.isDir() ? FolderExists : NameTaken;
    QDir().mkpath(folder);
    // The disk is asked for the outcome, so the answer is right whatever stopped mkpath.
    return QFileInfo(folder).isDir() ? Created : CreateFailed;
}

// An existing target, file or folder, is refused, so renaming a group to its own name returns
// false. Only the folder moves; the title in the record is left to the caller.
bool ProjectTools::rename(const QString& oldGroup, const QString& newGroup)
{
    if (!isPlainName(oldGroup) || !isPlainName(newGroup) || QFileInfo::exists(path(newGroup)))
        return false;
    return QDir().rename(path(oldGroup), path(newGroup));
}

bool ProjectTools::remove(const QString& group, bool permanently)
{
    const QString folder = groupDir(group);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    if (!permanently)
        return moveToTrash(folder);
    // rmdir takes only an empty folder, so the files go first. Their result can be ignored: a file
    // that stayed makes rmdir fail.
    removeFiles(folder);
    // Hidden files or sub-folders keep the folder, and the next scan lists it.
    return QDir().rmdir(folder);
}

// The copy keeps the source's file name, and a file of that name already in the group is never
// replaced.
bool ProjectTools::addFile(const QString& group, const QString& source)
{
    const QString folder = groupDir(group);
    if (folder.isEmpty())
        return false;
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    if (QFileInfo::exists(target))
        return false;
    return QFile::copy(source, target);
}

bool ProjectTools::renameFile(const QString& group, const QString& oldFile, const QString& newFile)
{
    if (!isPlainName(group) || !isPlainName(oldFile) || !isPlainName(newFile))
        return false;
    const QString target = path(group, newFile);
    if (QFileInfo::exists(target))
        return false;
    return QFile::rename(path(group, oldFile), target);
}

bool ProjectTools::rmFile(const QString& group, const QString& file, bool permanently)
{
    if (!isPlainName(group) || !isPlainName(file))
        return false;
    const QString target = path(group, file);
    if (!QFileInfo(target).isFile())
        return false;
    return permanently ? QFile::remove(target) : moveToTrash(target);
}

// Copies one file within its group or, without a file name, the whole group. The new name is
// returned so that the caller can select it; it is empty when a name is refused.
QString ProjectTools::clone(const QString& group, const QString& file)
{
    const QString folder = groupDir(group);
    if (folder.isEmpty())
        return QString();
    if (!file.isEmpty()) {
        if (!isPlainName(file))
            return QString();
        // Only the first and last dot-separated parts are kept, and the first free number is
        // taken: chair.old.tvn gives chair(1).tvn, or chair(2).tvn when that exists.
        const QString base = file.section(QLatin1Char('.'), 0, 0);
        const QString suffix = file.section(QLatin1Char('.'), -1);
        QString name;
        for (int n = 1;; ++n) {
            // arg applies to the literal alone, so a "%1" within the file name is left as it is.
            name = base + QStringLiteral("(%1).").arg(n) + suffix;
            if (!QFileInfo::exists(path(group, name)))
                break;
        }
        QFile::copy(path(group, file), path(group, name));
        return name;
    }
    QString name;
    for (int n = 1;; ++n) {
        name = group + QStringLiteral("(%1)").arg(n);
        if (!QFileInfo(path(name)).isDir())
            break;
    }
    if (create(name) != Created)
        return name;
    // project.xml goes along, so the copy keeps the title and store identity.
    QDir source(folder);
    // Sub-folders and hidden files are not listed here and so are not copied.
    for (const QString& entry : source.entryList(QDir::Files, QDir::Unsorted))
        QFile::copy(source.filePath(entry), path(name, entry));
    return name;
}

QString ProjectTools::archiveGroup(const QString& archive)
{
    // "Chairs.v2.zip" gives "Chairs".
    const QString group = QFileInfo(archive).fileName().section(QLatin1Char('.'), 0, 0);
    return isPlainName(group) ? group : QString();
}

int ProjectTools::import(const QString& archive, bool overwrite)
{
    const QString group = archiveGroup(archive);
    if (group.isEmpty())
        return ImportFailed;
    const QString target = path(group);
    const bool existed = QFileInfo::exists(target);
    // Stops before the archive is opened, so the caller can ask the user and call again with
    // overwrite.
    if (existed && QFileInfo(target).isDir() && !overwrite)
        return GroupExists;
    Unzip zip(archive);
    if (!zip.init())
        return Imported; // no such archive: nothing to do
    // The unpacker checks every name and unpacks all or nothing.
    if (!zip.extractAll(target)) {
        qDebug().noquote() << "Failed to extract archive" << archive;
        // Only a folder that was not there before this call is cleared away; removing an existing
        // group would take the user's own files with it.
        if (!existed)
            QDir(target).removeRecursively();
        return ImportFailed;
    }
    return Imported;
}
