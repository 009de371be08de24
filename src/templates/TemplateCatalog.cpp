// The catalogue side of the templates: the two template folders, describing
// one template, scanning and merging the folders into one sorted list, the
// categories, pictures, removal and the carve-time and size texts.
#include "templates/TemplateCatalog.h"

#include "core/TykSettings.h"

#include <QCoreApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtGlobal>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TemplateCatalog", text);
}

// The project files that may lie beside a manifest. Packed "tvt" files are not among them, as
// scanRoot() reads those another way.
const QStringList& projectSuffixes()
{
    static const QStringList suffixes{QStringLiteral("tvn"), QStringLiteral("mpc"), QStringLiteral("tbn")};
    return suffixes;
}

// Three decimals, then no trailing zeros and no trailing point.
QString trimmedNumber(double value)
{
    QString text = QString::number(value, 'f', 3);
    // The test for a point protects whole numbers: "100.000" loses its decimals and the point, but
    // not the zeros of 100.
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Must hold before a quality is used as an index into carveSeconds.
bool inQualityRange(int q)
{
    return q >= QUALITY_DRAFT && q <= QUALITY_OPTIMAL;
}

// The catalogue's order: category, then name, both as the locale sorts them.
// Texts the locale collates alike but that differ go by their exact order,
// and last by path, so that the comparison stays a strict weak order and the
// sort never reads past its range. The locale's sort keys are made once per
// entry: comparing them is the locale's comparison without its cost per call.
struct SortEntry {
    // The numbers of the category's and the name's texts: equal numbers,
    // equal texts.
    int category;
    int name;
    // This points into `paths` and the next field into the list being sorted, so neither may grow
    // or be copied on write while entries are in use.
    const QString* path;
    TemplateInfo* info;
};

// The last tie-break: the packed file, or the project and manifest paths joined, one of which may
// be empty.
QString sortPath(const TemplateInfo& t)
{
    return t.packedPath.isEmpty() ? t.projectPath + t.manifestPath : t.packedPath;
}

void sortCatalogue(QList<TemplateInfo>& list)
{
    QCollator collator;
    // Catalogues repeat their categories and often their names: one key per text.
    QHash<QString, int> numbers;
    std::vector<QCollatorSortKey> keys;
    const auto numberOf = [&](const QString& text) {
        auto found = numbers.constFind(text);
        if (found == numbers.constEnd()) {
            // A text's number is the position of its key in `keys`, so the insertion must read the
            // size before the key is pushed.
            found = numbers.insert(text, int(keys.size()));
            keys.push_back(collator.sortKey(text));
        }
        return *found;
    };
    std::vector<QString> paths;
    paths.reserve(size_t(list.size()));
    for (const TemplateInfo& t : std::as_const(list))
        paths.push_back(sortPath(t));
    std::vector<SortEntry> entries;
    entries.reserve(size_t(list.size()));
    // Calling data() once detaches the list here, before pointers to its elements are taken.
    TemplateInfo* const infos = list.data();
    for (qsizetype i = 0; i < list.size(); ++i)
        entries.push_back({numberOf(infos[i].category), numberOf(infos[i].name), &paths[size_t(i)], &infos[i]});
    std::sort(entries.begin(), entries.end(), [&keys](const SortEntry& a, const SortEntry& b) {
        if (a.category != b.category) {
            const int c = keys[size_t(a.category)].compare(keys[size_t(b.category)]);
            if (c != 0)
                return c < 0;
        }
        // Equal numbers mean equal texts, so the key comparison can be skipped.
        const int n = a.name == b.name ? 0 : keys[size_t(a.name)].compare(keys[size_t(b.name)]);
        if (n != 0)
            return n < 0;
        // Reached only when the locale ranks both category and name alike. The exact texts are
        // compared this late so that names still sort together across categories the locale does
        // not tell apart.
        if (a.category != b.category)
            return a.info->category < b.info->category;
        if (a.name != b.name)
            return a.info->name < b.info->name;
        return *a.path < *b.path;
    });
    QList<TemplateInfo> sorted;
    sorted.reserve(list.size());
    // Moves the elements out through the pointers; what is left in the old list is dropped by the
    // swap.
    for (const SortEntry& e : entries)
        sorted.append(std::move(*e.info));
    list.swap(sorted);
}

// The files of a folder whose suffix the catalogue reads, hidden ones left
// out, sorted by name; read straight from the directory without asking the
// file system about each entry.
QStringList catalogueFiles(const QString& folder)
{
    static const char* const suffixes[] = {"tvn", "mpc", "tbn", "tvt", "json"};
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened counts as empty.
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        // The last dot decides, so "a.tvt.json" is a manifest; a name without a dot is passed
        // over.
        const char* dot = std::strrchr(name, '.');
        if (!dot)
            continue;
        bool wanted = false;
        for (const char* s : suffixes)
            wanted = wanted || ::strcasecmp(dot + 1, s) == 0;
        if (!wanted)
            continue;
        const QString text = QFile::decodeName(name);
        // Only regular files (links to them too); the type comes with the
        // entry on most file systems, else from the file itself.
        if (entry->d_type == DT_REG || ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) &&
                                        QFileInfo(folder + QLatin1Char('/') + text).isFile()))
            names << text;
    }
    ::closedir(dir);
    // The directory gives its entries in no fixed order; sorting makes each scan meet them alike.
    names.sort();
    return names;
}

} // namespace

// The settings entry with the templateKey() texts of hidden templates: remove() adds to it and
// scanFolders() filters by it.
const char* const TemplateCatalog::HiddenKey = "templates/hidden";

// Only the exact value "0" switches templates off; an unset variable reads as empty and leaves
// them on.
bool TemplateCatalog::available()
{
    return qgetenv("HB_TEMPLATES") != "0";
}

// A data folder /opt/app/data leads to /opt/app/templates, then to "templates" in the working
// folder. If neither exists the first path is returned all the same, and scanRoot() finds nothing
// there.
QString TemplateCatalog::shippedDirFor(const QString& dataDir, const QString& workDir)
{
    const QString beside = QFileInfo(dataDir).absolutePath() + QStringLiteral("/templates");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString here = QDir(workDir).absoluteFilePath(QStringLiteral("templates"));
    if (QFileInfo(here).isDir())
        return here;
    return beside;
}

QString TemplateCatalog::shippedDir()
{
    return shippedDirFor(TykSettings::appDataDir(), QDir::currentPath());
}

QString TemplateCatalog::userDir()
{
    return TykSettings::libraryDir() + QStringLiteral("/templates");
}

// The identity of a template, blind to case and outer spaces: "Sign" and " Yard Plaque" give
// "sign/yard plaque". Hidden templates are stored under this text, so another form would bring
// them back.
QString TemplateCatalog::templateKey(const TemplateInfo& t)
{
    return t.category.trimmed().toLower() + QLatin1Char('/') + t.name.trimmed().toLower();
}

// Takes the path of a project or of a manifest. Name and category start as the file's and folder's
// names, and a manifest is applied over them. There is no failure result: with a missing or broken
// manifest the starting values stand and manifestPath stays empty.
TemplateInfo TemplateCatalog::load(const QString& path)
{
    TemplateInfo info;
    const QFileInfo file(path);
    if (file.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) != 0)
        info.projectPath = path;
    info.name = file.completeBaseName();
    info.category = file.dir().dirName();
    // Only the last suffix is dropped, so "a.b.tvn" looks for "a.b.png" and "a.b.json". A png is
    // preferred to a jpg.
    const QString base = file.path() + QLatin1Char('/') + file.completeBaseName();
    if (QFileInfo::exists(base + QStringLiteral(".png")))
        info.thumbPath = base + QStringLiteral(".png");
    else if (QFileInfo::exists(base + QStringLiteral(".jpg")))
        info.thumbPath = base + QStringLiteral(".jpg");

    const QString manifest = base + QStringLiteral(".json");
    if (!QFileInfo::exists(manifest))
        return info;
    QFile in(manifest);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning("template manifest %s could not be opened", qPrintable(manifest));
        return info;
    }
    const QByteArray bytes = in.readAll();
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        const QString why = parse.error != QJsonParseError::NoError ? parse.errorString() : tr("not an object");
        qWarning("template manifest %s is not valid JSON: %s", qPrintable(manifest), qPrintable(why));
        return info;
    }
    info.manifestPath = manifest;
    applyManifestJson(bytes, info);
    return info;
}

// Looks in the root and the folders directly below it, no deeper, and appends to `out` without
// looking for duplicates.
void TemplateCatalog::scanRoot(const QString& root, bool isUser, QList<TemplateInfo>& out)
{
    const QDir top(root);
    if (!top.exists())
        return;
    const QString topPath = top.absolutePath();
    QStringList folders{topPath};
    for (const QFileInfo& sub : top.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        folders << sub.absoluteFilePath();

    for (const QString& folderPath : std::as_const(folders)) {
        const bool atRoot = folderPath == topPath;
        // Packed files are opened from their folder: the system then looks up
        // one name per file instead of walking the whole path each time.
        const int folderFd = ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Closes the folder at the end of its turn; a failed open leaves -1, and packed files are
        // then read by path.
        const auto closeFolder = qScopeGuard([folderFd] {
            if (folderFd >= 0)
                ::close(folderFd);
        });
        for (const QString& fileName : catalogueFiles(folderPath)) {
            const QString path = folderPath + QLatin1Char('/') + fileName;
            // The suffix after the last dot, as QFileInfo::suffix() gives it.
            const QStringView suffix = QStringView(fileName).mid(fileName.lastIndexOf(QLatin1Char('.')) + 1);
            if (suffix.compare(QLatin1String("tvt"), Qt::CaseInsensitive) == 0) {
                TemplateInfo info;
                QString error;
                // What readFile() reads first, and when that fails the
                // ordinary way with its error.
                if (!(folderFd >= 0 &&
                      readDescription(folderFd, QFile::encodeName(fileName).constData(), path, info)) &&
                    !readFile(path, &info, nullptr, nullptr, error)) {
                    qWarning("template %s: %s", qPrintable(fileName), qPrintable(error));
                    continue;
                }
                info.isUser = isUser;
                // A file in the root has no category folder, so the root's own name is no category
                // and is replaced.
                if (atRoot && info.category == top.dirName())
                    info.category = QStringLiteral("Other");
                out.append(std::move(info));
                continue;
            }
            const QFileInfo file(path);
            TemplateInfo info;
            if (suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0) {
                const QString base = file.path() + QLatin1Char('/') + file.completeBaseName();
                bool hasProject = false;
                for (const QString& s : projectSuffixes())
                    hasProject = hasProject || QFileInfo::exists(base + QLatin1Char('.') + s);
                // The project file has its own turn and load() picks up this manifest then; taking
                // both would list the template twice.
                if (hasProject)
                    continue;
                info = load(file.filePath());
                // A manifest without a project counts only when it names a generator, which keeps
                // other JSON files out of the list.
                if (info.generator.isEmpty())
                    continue;
            } else {
                info = load(file.filePath());
            }
            info.isUser = isUser;
            if (atRoot && info.manifestPath.isEmpty())
                info.category = QStringLiteral("Other");
            out.append(std::move(info));
        }
    }
}

// Merges both folders by templateKey(). Hidden keys are removed before the user's templates are
// read, so a user's template with a hidden key still shows.
QList<TemplateInfo> TemplateCatalog::scanFolders(const QString& shipped, const QString& user)
{
    QList<TemplateInfo> result;
    scanRoot(shipped, false, result);
    const QStringList hidden = TykSettings().value(QLatin1String(HiddenKey)).toStringList();
    // Goes backwards, so a removal does not shift the entries still to be checked.
    if (!hidden.isEmpty())
        for (qsizetype i = result.size() - 1; i >= 0; --i)
            if (hidden.contains(templateKey(result[i])))
                result.removeAt(i);

    QList<TemplateInfo> users;
    scanRoot(user, true, users);
    // One flag per shipped entry, true until a user's template takes its place. The size stays
    // fixed while `result` grows, so of two user templates with the same key the first replaces
    // the shipped one and the second is added.
    QList<bool> open(result.size(), true);
    for (const TemplateInfo& u : std::as_const(users)) {
        const QString key = templateKey(u);
        bool replaced = false;
        for (qsizetype i = 0; i < open.size(); ++i) {
            if (open[i] && templateKey(result[i]) == key) {
                result[i] = u;
                open[i] = false;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result.append(u);
    }
    sortCatalogue(result);
    return result;
}

QList<TemplateInfo> TemplateCatalog::scan()
{
    return scanFolders(shippedDir(), userDir());
}

QStringList TemplateCatalog::categories(const QList<TemplateInfo>& templates)
{
    QStringList result;
    for (const TemplateInfo& t : templates)
        if (!t.category.isEmpty() && !result.contains(t.category))
            result << t.category;
    std::sort(result.begin(), result.end());
    const QString sign = tr("Sign");
    const qsizetype at = result.indexOf(sign);
    // At 0 it already leads, and -1 means that no template has this category.
    if (at > 0)
        result.move(at, 0);
    return result;
}

QImage TemplateCatalog::thumbnail(const TemplateInfo& t)
{
    if (!t.packedPath.isEmpty()) {
        QByteArray bytes;
        QString error;
        if (!readFile(t.packedPath, nullptr, &bytes, nullptr, error) || bytes.isEmpty())
            return QImage();
        return QImage::fromData(bytes, "PNG");
    }
    if (!t.thumbPath.isEmpty())
        return QImage(t.thumbPath);
    return QImage();
}

// For a packed template this reads the file on each call; otherwise it only reports the path found
// by load(), without looking whether the picture can still be read.
bool TemplateCatalog::hasThumbnail(const TemplateInfo& t)
{
    if (!t.packedPath.isEmpty()) {
        QByteArray bytes;
        QString error;
        return readFile(t.packedPath, nullptr, &bytes, nullptr, error) && !bytes.isEmpty();
    }
    return !t.thumbPath.isEmpty();
}

bool TemplateCatalog::canRemove(const TemplateInfo& t)
{
    return !t.projectPath.isEmpty() || !t.manifestPath.isEmpty();
}

// Tries every file even after one has failed. False when there is nothing to delete or a file
// remains.
bool TemplateCatalog::removeTemplateFiles(const TemplateInfo& t)
{
    QStringList files;
    for (const QString& f : {t.projectPath, t.manifestPath, t.thumbPath})
        if (!f.isEmpty())
            files << f;
    if (files.isEmpty())
        return false;
    const QString folder = QFileInfo(files.first()).absolutePath();
    bool failed = false;
    for (const QString& f : std::as_const(files)) {
        // A file that is already gone is no failure.
        if (QFileInfo::exists(f) && !QFile::remove(f)) {
            qWarning("could not remove %s", qPrintable(f));
            failed = true;
        }
    }
    if (failed)
        return false;
    // Removes the folder only if it is now empty, so its result does not matter.
    QDir().rmdir(folder);
    return true;
}

// Also deletes shipped templates with the same key, since one that a user's copy had replaced
// would otherwise reappear in the next scan. Those that cannot be deleted are hidden, which counts
// as success; false means no paths, or files of the user's own left behind.
bool TemplateCatalog::remove(const TemplateInfo& t)
{
    if (t.projectPath.isEmpty() && t.manifestPath.isEmpty())
        return false;
    const bool filesGone = removeTemplateFiles(t);
    bool hide = !t.isUser && !filesGone;
    const QString key = templateKey(t);
    QList<TemplateInfo> shipped;
    scanRoot(shippedDir(), false, shipped);
    for (const TemplateInfo& s : std::as_const(shipped))
        if (templateKey(s) == key && !removeTemplateFiles(s))
            hide = true;
    if (hide) {
        TykSettings settings;
        QStringList hidden = settings.value(QLatin1String(HiddenKey)).toStringList();
        if (!hidden.contains(key)) {
            hidden << key;
            settings.setValue(QLatin1String(HiddenKey), hidden);
        }
        qInfo("template: hid \"%s\" (shipped files not writable)", qPrintable(key));
    }
    const bool userLeftovers = t.isUser && !filesGone;
    qInfo("template: removed \"%s\"%s", qPrintable(key), userLeftovers ? " (some files could not be deleted)" : "");
    return !userLeftovers;
}

// Scales the stored seconds by the ratio of the areas to the power 0.81: twice the area turns 600
// seconds into 1052. Without a usable size on either side the stored time is returned as it is,
// and -1 means no estimate.
int TemplateCatalog::carveSecondsAt(const TemplateInfo& t, Quality q, double length, double width)
{
    if (!inQualityRange(q) || t.carveSeconds[q] < 0)
        return -1;
    const int s = t.carveSeconds[q];
    if (t.length > 0 && t.width > 0 && length > 0 && width > 0)
        return int(s * std::pow((length * width) / (t.length * t.width), 0.81) + 0.5);
    return s;
}

// Good and Best are shown whenever they are known, whatever `q` is; the asked quality counts only
// when both are missing.
QString TemplateCatalog::carveTimeText(const TemplateInfo& t, Quality q, double length, double width)
{
    const int good = carveSecondsAt(t, QUALITY_GOOD, length, width);
    const int best = carveSecondsAt(t, QUALITY_BEST, length, width);
    QString text;
    if (good >= 0 && best >= 0)
        text = tr("About %1 on Good, %2 on Best").arg(formatTime(good), formatTime(best));
    else if (good >= 0)
        text = tr("About %1 on Good").arg(formatTime(good));
    else if (best >= 0)
        text = tr("About %1 on Best").arg(formatTime(best));
    else if (inQualityRange(q) && t.carveSeconds[q] >= 0)
        text = tr("About %1 to carve").arg(formatTime(carveSecondsAt(t, q, length, width)));
    else
        return tr("Carve time not estimated");
    // Differences under 0.005 pass as the authored size, so 12.004 for 12 adds nothing.
    if (t.length > 0 && t.width > 0 && (std::abs(length - t.length) >= 0.005 || std::abs(width - t.width) >= 0.005))
        text += tr(" at this size");
    return text;
}

QString TemplateCatalog::formatTime(int seconds)
{
    if (seconds < 0)
        return QString();
    // In 64 bits: seconds near INT_MAX must not overflow the rounding.
    const qint64 s = seconds;
    const qint64 minutes = (s + 30) / 60;
    // From 3570 seconds on the rounded minutes reach 60, so 3569 is "59 m" and 3570 is "1 h"; 5400
    // gives "1 h 30 m".
    if (s > 3569) {
        const qint64 hours = (s + 30) / 3600;
        if (minutes % 60 != 0)
            return tr("%1 h %2 m").arg(hours).arg(minutes % 60);
        return tr("%1 h").arg(hours);
    }
    // Short times, 0 included, show as one minute.
    return tr("%1 m").arg(std::max<qint64>(1, minutes));
}

QString TemplateCatalog::formatSize(const TemplateInfo& t)
{
    // An unknown length or width gives an empty text, while an unknown thickness is only left out:
    // 12 x 8 x 0.75" becomes 12 x 8".
    if (!(t.length > 0) || !(t.width > 0))
        return QString();
    if (t.thickness > 0)
        return QStringLiteral("%1 x %2 x %3\"")
            .arg(trimmedNumber(t.length), trimmedNumber(t.width), trimmedNumber(t.thickness));
    return QStringLiteral("%1 x %2\"").arg(trimmedNumber(t.length), trimmedNumber(t.width));
}
