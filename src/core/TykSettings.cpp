/*
 * Opens a settings store whose name is chosen on first use, and derives the library folder from
 * the same choice. Once an application object exists, the first store opened settles the beta or
 * plain name, fills an empty store from an older one and leaves the name in a static for later
 * objects. The library folder is prepared and cached on first request. Board defaults are cached
 * in statics that the setters keep in step with the store, so both must change together.
 */
#include "core/TykSettings.h"

#include "core/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

const char* const kOrganisation = "Hobbelstane";
const char* const kJigArray = "My Jigs";
const char* const kReadyMarker = ".p6_library_ready";

QString s_appName;
bool s_beta = false;
QString s_libraryDir;
QString s_appDataDir;
QString s_samplesDir;
TykSettings::CloneProgress s_cloneProgress;

QString s_skinTexture;
QString s_coreTexture;
int s_finish = -1;
double s_skinDepth = -1.0;
// The unit the skin depth was stored in, read with it.
enum SkinUnit { SkinUnitNone, SkinUnitInches, SkinUnitCentimetres };
SkinUnit s_skinUnit = SkinUnitNone;
int s_autoEject = -1;

QString appDirPath()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString joined(const QString& a, const QString& b)
{
    return a + QLatin1Char('/') + b;
}

// Numbers stored by hand or by an older edition may not convert; the key's
// default is then the answer rather than a zero nobody chose.
int intValue(const QSettings& s, const QString& key, int def)
{
    bool ok = false;
    const int v = s.value(key, def).toInt(&ok);
    return ok ? v : def;
}

double doubleValue(const QSettings& s, const QString& key, double def)
{
    bool ok = false;
    const double v = s.value(key, def).toDouble(&ok);
    return ok ? v : def;
}

QFileInfoList libraryEntries(const QString& dir)
{
    return QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Unsorted);
}

} // namespace

QSettings::Scope TykSettings::s_scope = QSettings::UserScope;

TykSettings::TykSettings(QString /*group*/)
    : QSettings(QSettings::NativeFormat, s_scope, QString::fromLatin1(kOrganisation),
                settingsApplicationName())
{}

TykSettings::~TykSettings() = default;

bool TykSettings::isBeta()
{
    return s_beta;
}

void TykSettings::setUserScope()
{
    // Clearing the name makes the next store opened choose it again and try migration again; the
    // other resets force the board defaults to be reread.
    s_scope = QSettings::UserScope;
    s_appName.clear();
    s_skinTexture.clear();
    s_coreTexture.clear();
    s_finish = -1;
    s_skinDepth = -1.0;
    s_skinUnit = SkinUnitNone;
    s_autoEject = -1;
    qDebug("*** TykSettings: Changing to User scope ***");
}

void TykSettings::setLibraryCloneProgress(CloneProgress callback)
{
    s_cloneProgress = std::move(callback);
}

bool TykSettings::betaMarkerBeside(const QString& appDir)
{
    // Without this test an empty folder would turn into /beta at the root of the file system.
    if (appDir.isEmpty())
        return false;
    return QFileInfo::exists(joined(appDir, "beta")) || QFileInfo::exists(appDir + "/../Resources/beta");
}

QString TykSettings::settingsApplicationName()
{
    if (!s_appName.isEmpty())
        return s_appName;
    QString name = QStringLiteral("Ver6");
    bool beta = false;
    {
        // A plain QSettings is used because the TykSettings constructor calls this function and
        // would recurse without end. The flag is looked up in the Ver6 store even if the beta
        // store is chosen.
        QSettings ver6(QSettings::NativeFormat, s_scope, QString::fromLatin1(kOrganisation), name);
        beta =
            ver6.value(QStringLiteral("version/") + QString::fromLatin1(Version::fullVersionOrEmpty()), false)
                .toBool();
    }
    // With no application object the marker file cannot be looked for, so the plain name is
    // returned uncached, nothing is migrated and a later call decides in full.
    if (!QCoreApplication::instance()) {
        s_beta = false;
        return name;
    }
    if (!beta)
        beta = betaMarkerBeside(appDirPath());
    s_beta = beta;
    s_appName = beta ? QStringLiteral("Ver6_BETA") : name;
    if (beta) {
        // Order decides the source: once Ver6 keys have been copied the store is no longer empty,
        // and the Ver5_BETA call returns at once.
        migrateSettings(QStringLiteral("Ver6"));
        migrateSettings(QStringLiteral("Ver5_BETA"));
    } else {
        migrateSettings(QStringLiteral("Ver5"));
    }
    return s_appName;
}

void TykSettings::migrateSettings(const QString& from)
{
    QSettings current(QSettings::NativeFormat, s_scope, QString::fromLatin1(kOrganisation), s_appName);
    if (!current.allKeys().isEmpty())
        return;
    QSettings old(QSettings::NativeFormat, s_scope, QString::fromLatin1(kOrganisation), from);
    const QStringList keys = old.allKeys();
    if (keys.isEmpty())
        return;
    for (const QString& k : keys)
        current.setValue(k, old.value(k));
    current.sync();
    qDebug("TykSettings: migrated %d settings from %s to %s", int(keys.size()), qPrintable(from),
           qPrintable(s_appName));
}

// Counts the files below a folder, the total that a clone's progress is measured against. Folders
// themselves add nothing: two files beside a subfolder of three give 5.
qint64 TykSettings::scanLibraryDir(const QString& dir)
{
    qint64 n = 0;
    for (const QFileInfo& fi : libraryEntries(dir)) {
        // A link to a folder is not followed: a loop of links would never end.
        if (fi.isDir() && !fi.isSymLink())
            n += scanLibraryDir(fi.absoluteFilePath());
        else
            ++n;
    }
    return n;
}

// Works depth first and passes over files already there, which makes a stopped clone resumable;
// they still count in copied, so it climbs to total again. False from the callback ends the whole
// recursion, since each level returns it at once.
bool TykSettings::cloneLibraryDir(const QString& from, const QString& to, qint64& copied, qint64 total)
{
    QDir().mkpath(to);
    QFileInfoList entries = libraryEntries(from);
    // Names starting with My Patterns go first at each level, so they are reached early if the
    // clone is stopped; the stable sort leaves the rest in listing order.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const bool am = a.fileName().startsWith(QLatin1String("My Patterns"), Qt::CaseInsensitive);
        const bool bm = b.fileName().startsWith(QLatin1String("My Patterns"), Qt::CaseInsensitive);
        return am && !bm;
    });
    for (const QFileInfo& fi : entries) {
        const QString dest = joined(to, fi.fileName());
        bool ok = true;
        if (fi.isDir() && !fi.isSymLink()) {
            ok = cloneLibraryDir(fi.absoluteFilePath(), dest, copied, total);
        } else {
            // exists() follows links, so a dangling link at the destination would look like a free
            // name without the second test.
            if (!QFileInfo::exists(dest) && !QFileInfo(dest).isSymLink())
                QFile::copy(fi.absoluteFilePath(), dest);
            ++copied;
            if (s_cloneProgress)
                ok = s_cloneProgress(copied, total, fi.fileName());
        }
        if (!ok)
            return false;
    }
    return true;
}

// Finds or makes the library folder under home and fills it from the older one. Home itself is the
// answer when it is no folder or the new one cannot be made.
QString TykSettings::prepareLibraryDir(const QString& home, bool beta)
{
    const QString newName = beta ? QStringLiteral("HobbelstaneInt6") : QStringLiteral("Hobbelstane6");
    const QString oldName = beta ? QStringLiteral("HobbelstaneInt") : QStringLiteral("Hobbelstane");
    if (!QFileInfo(home).isDir())
        return home;
    const QString lib = joined(home, newName);
    if (!QFileInfo(lib).isDir() && !QDir(home).mkdir(newName))
        return home;
    // The folder alone proves nothing, since a stopped clone leaves it half filled; the marker
    // says that an earlier start was not stopped.
    const QString marker = joined(lib, kReadyMarker);
    if (QFileInfo::exists(marker))
        return lib;
    const QString old = joined(home, oldName);
    if (QFileInfo(old).isDir()) {
        const qint64 total = scanLibraryDir(old);
        qint64 copied = 0;
        if (!cloneLibraryDir(old, lib, copied, total))
            return lib; // stopped: try again next start
    }
    // Written last, and also when there was no old folder, so one that appears later is not
    // cloned.
    QFile f(marker);
    if (f.open(QIODevice::WriteOnly))
        f.close();
    return lib;
}

QString TykSettings::libraryDir()
{
    // The first call may clone a whole library, so a progress callback has to be installed before
    // it. s_beta picks the folder name and must be settled first, which settingsApplicationName
    // does.
    if (s_libraryDir.isEmpty()) {
        if (s_appName.isEmpty())
            settingsApplicationName();
        s_libraryDir = prepareLibraryDir(QDir::homePath(), s_beta);
    }
    return s_libraryDir;
}

QString TykSettings::myPatternsDirIn(const QString& library)
{
    // Strips one leading number: 12_My Patterns becomes My Patterns and matches, while 1_2_My
    // Patterns becomes 2_My Patterns and does not.
    static const QRegularExpression numbered(QStringLiteral("^\\d+_"));
    QString remembered;
    const QStringList names =
        QDir(library).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        QString rest = name;
        rest.remove(numbered);
        if (rest.compare(QLatin1String("My Patterns"), Qt::CaseInsensitive) != 0)
            continue;
        // An unnumbered folder wins over a numbered one wherever it comes in the listing; among
        // numbered ones the first listed is kept.
        if (name.compare(QLatin1String("My Patterns"), Qt::CaseInsensitive) == 0)
            return joined(library, name);
        if (remembered.isEmpty())
            remembered = name;
    }
    return joined(library, remembered.isEmpty() ? QStringLiteral("My Patterns") : remembered);
}

QString TykSettings::myPatternsDir()
{
    return myPatternsDirIn(libraryDir());
}

QString TykSettings::downloadDir()
{
    return joined(libraryDir(), "download");
}

QString TykSettings::projectsDir()
{
    return joined(libraryDir(), "My Projects");
}

QString TykSettings::appDataDir()
{
    if (!s_appDataDir.isEmpty())
        return s_appDataDir;
    const QString app = appDirPath();
    QStringList candidates;
    // Tried in order, with the working directory last; Resources is where a macOS bundle keeps its
    // data. With the program's folder unknown, the first of these would be /data at the root.
    if (!app.isEmpty())
        candidates << joined(app, "data") << app + "/../Resources/data" << app + "/../data";
    candidates << joined(QDir::currentPath(), "data");
    for (const QString& c : candidates) {
        const QFileInfo fi(c);
        if (fi.isDir()) {
            s_appDataDir = fi.canonicalFilePath();
            if (s_appDataDir.isEmpty())
                s_appDataDir = fi.absoluteFilePath();
            return s_appDataDir;
        }
    }
    s_appDataDir = joined(app.isEmpty() ? QDir::currentPath() : app, "data");
    qDebug("appDataDir: no data folder found, using %s", qPrintable(s_appDataDir));
    return s_appDataDir;
}

QStringList TykSettings::woodDirs()
{
    return {joined(appDirPath(), "woods1")};
}

QString TykSettings::samplesDir()
{
    return s_samplesDir.isEmpty() ? joined(appDirPath(), "samples") : s_samplesDir;
}

void TykSettings::setSamplesDir(const QString& path)
{
    s_samplesDir = path;
}

QString TykSettings::texturePath(const QString& name)
{
    // An empty name would resolve to the woods folder itself, which may well exist, and pass as a
    // texture.
    if (name.isEmpty())
        return QString();
    for (const QString& dir : woodDirs()) {
        const QFileInfo fi(joined(dir, name));
        if (fi.exists())
            return fi.absoluteFilePath();
    }
    return QString();
}

QString TykSettings::defaultSkinTexture()
{
    if (s_skinTexture.isEmpty())
        s_skinTexture = TykSettings().value("defaultSkinTexture", "Pine_Natural.jpg").toString();
    return s_skinTexture;
}

QString TykSettings::defaultCoreTexture()
{
    if (s_coreTexture.isEmpty())
        s_coreTexture = TykSettings().value("defaultCoreTexture", "Pine_Natural.jpg").toString();
    return s_coreTexture;
}

int TykSettings::defaultFinish()
{
    if (s_finish < 0) {
        bool ok = false;
        const uint v = TykSettings().value("defaultFinish", 0u).toUInt(&ok);
        // A stored negative ends up as 0 either way: it fails to convert, or wraps above int's
        // range as -1 does to 4294967295. A negative cache value stays free to mean unread.
        s_finish = ok && v <= uint(std::numeric_limits<int>::max()) ? int(v) : 0;
    }
    return s_finish;
}

double TykSettings::defaultSkinDepth()
{
    if (s_skinDepth < 0.0) {
        const TykSettings s;
        const double v = doubleValue(s, "defaultSkinDepth", 0.0);
        s_skinDepth = v < 0.0 ? 0.0 : v;
        // Any other unit text (none, or one written by hand) leaves the
        // number as it is.
        const QString unit = s.value("defaultSkinDepthUnit").toString();
        s_skinUnit = unit == QLatin1String("cm")   ? SkinUnitCentimetres
                     : unit == QLatin1String("in") ? SkinUnitInches
                                                   : SkinUnitNone;
    }
    return s_skinDepth;
}

double TykSettings::defaultSkinDepth(bool metric)
{
    // Called first because it also loads s_skinUnit. A depth stored as 0.5 in gives 1.27 for a
    // metric board, and one stored as 1.27 cm gives 0.5 for an inch board.
    const double depth = defaultSkinDepth();
    if (s_skinUnit == SkinUnitInches && metric)
        return depth * 2.54;
    if (s_skinUnit == SkinUnitCentimetres && !metric)
        return depth / 2.54;
    return depth;
}

bool TykSettings::autoEject()
{
    // On by default; 0 and negative numbers both mean off and are cached as 0, since a negative
    // cache value means unread.
    if (s_autoEject < 0)
        s_autoEject = intValue(TykSettings(), "autoEject", 1) > 0 ? 1 : 0;
    return s_autoEject > 0;
}

void TykSettings::setAutoEject(bool on)
{
    // The static getters do not look at the store again once cached, so each setter updates both.
    // Keys are relative to an open group: call these with none open on the object.
    setValue("autoEject", on ? 1 : 0);
    s_autoEject = on ? 1 : 0;
}

void TykSettings::setDefaultSkinTexture(const QString& name)
{
    setValue("defaultSkinTexture", name);
    s_skinTexture = name;
}

void TykSettings::setDefaultCoreTexture(const QString& name)
{
    setValue("defaultCoreTexture", name);
    s_coreTexture = name;
}

void TykSettings::setDefaultFinish(int finish)
{
    setValue("defaultFinish", finish);
    s_finish = finish;
}

void TykSettings::setDefaultSkinDepth(double depth)
{
    setValue("defaultSkinDepth", depth);
    // A unit left from an earlier call would be applied to the new number: 1 with a stale cm would
    // come out as about 0.39 on an inch board.
    remove("defaultSkinDepthUnit");
    s_skinDepth = depth;
    s_skinUnit = SkinUnitNone;
}

void TykSettings::setDefaultSkinDepth(double depth, bool metric)
{
    setValue("defaultSkinDepth", depth);
    setValue("defaultSkinDepthUnit", metric ? QStringLiteral("cm") : QStringLiteral("in"));
    s_skinDepth = depth;
    s_skinUnit = metric ? SkinUnitCentimetres : SkinUnitInches;
}

QString TykSettings::lastPathKey(FileType type)
{
    // Indexed by FileType, so the order must follow the enum. Slot 9 has no enumerator and shares
    // the Project key, which also serves values outside 0 to 11.
    static const char* const names[] = {"prev_path",     "prev_ptn_path", "prev_mpw_path", "prev_mpn_path",
                                        "prev_iws_path", "prev_img_path", "prev_stl_path", "prev_dxf_path",
                                        "prev_co2_path", "prev_path",     "prev_svg_path", "prev_gcode_path"};
    const int t = int(type);
    const char* name = (t >= 1 && t <= 11) ? names[t] : names[0];
    return QStringLiteral("/startwizard/") + QString::fromLatin1(name);
}

QString TykSettings::getLastDir(FileType type)
{
    const QString path = value(lastPathKey(type)).toString();
    if (path.isEmpty())
        return QDir::homePath();
    const QFileInfo fi(path);
    // The remembered path may be a folder or a file, even a deleted one: its parent is used while
    // that still exists, otherwise the home folder.
    if (fi.isDir())
        return path;
    const QString parent = fi.absolutePath();
    return QFileInfo(parent).isDir() ? parent : QDir::homePath();
}

QString TykSettings::getLastFile(FileType type)
{
    const QString path = value(lastPathKey(type)).toString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    return QFileInfo(path).fileName();
}

bool TykSettings::setLastFile(const QFileInfo& info, FileType type)
{
    const QString path = info.absoluteFilePath();
    if (type == Project && path.contains(QLatin1String(".mpn"), Qt::CaseInsensitive))
        return true;
    setValue(lastPathKey(type), path);
    if (type == Project) {
        QStringList recent = recentFilesList();
        // Removing first moves a reopened file to the front instead of listing it twice. The list
        // keeps nine: a tenth entry makes the size 10 and the loop drops the oldest.
        recent.removeAll(path);
        recent.prepend(path);
        while (recent.size() >= 10)
            recent.removeLast();
        setValue("/files/recent", recent);
    }
    return true;
}

QStringList TykSettings::recentFilesList()
{
    return value("/files/recent").toStringList();
}

void TykSettings::pruneRecentFilesList()
{
    QStringList kept;
    for (const QString& f : recentFilesList())
        if (QFileInfo::exists(f))
            kept << f;
    setValue("/files/recent", kept);
}

QStringList TykSettings::jigNames()
{
    QStringList names;
    const int n = beginReadArray(kJigArray);
    for (int i = 0; i < n; ++i) {
        setArrayIndex(i);
        names << value("name").toString();
    }
    endArray();
    return names;
}

void TykSettings::addJig(QString name, double width1Offset, double width2Offset, double lengthOffset)
{
    // Opened for reading only to learn the size. With 3 jigs stored, the size becomes 4 and the
    // new one goes to index 3. Names may repeat: deleteJig drops every match, while jigValue
    // answers from the first.
    const int n = beginReadArray(kJigArray);
    endArray();
    beginWriteArray(kJigArray, n + 1);
    setArrayIndex(n);
    setValue("name", name);
    setValue("width1Offset", width1Offset);
    setValue("width2Offset", width2Offset);
    setValue("lengthOffset", lengthOffset);
    endArray();
}

void TykSettings::deleteJig(QString name)
{
    qDebug("deleting jig %s", qPrintable(name));
    struct Jig {
        QString name, w1, w2, len;
    };
    // A settings array cannot lose an entry from its middle, so the ones to keep are collected and
    // written back with consecutive indexes. Removing the array in between clears entries beyond
    // the new, smaller size.
    QList<Jig> kept;
    const int n = beginReadArray(kJigArray);
    for (int i = 0; i < n; ++i) {
        setArrayIndex(i);
        const QString jig = value("name").toString();
        if (jig != name)
            kept.append({jig, value("width1Offset").toString(), value("width2Offset").toString(),
                         value("lengthOffset").toString()});
    }
    endArray();
    remove(kJigArray);
    beginWriteArray(kJigArray, int(kept.size()));
    for (int i = 0; i < kept.size(); ++i) {
        setArrayIndex(i);
        setValue("name", kept[i].name);
        setValue("width1Offset", kept[i].w1.toDouble());
        setValue("width2Offset", kept[i].w2.toDouble());
        setValue("lengthOffset", kept[i].len.toDouble());
    }
    endArray();
}

double TykSettings::jigValue(const QString& name, const char* key)
{
    // Stays -1 for an unknown name; a jig that lacks the key gives 0.
    double result = -1.0;
    const int n = beginReadArray(kJigArray);
    for (int i = 0; i < n; ++i) {
        setArrayIndex(i);
        if (value("name").toString() == name) {
            result = value(key).toDouble();
            // Breaks rather than returns, so that endArray still closes the group.
            break;
        }
    }
    endArray();
    return result;
}

double TykSettings::jigWidth1Offset(QString name)
{
    return jigValue(name, "width1Offset");
}

double TykSettings::jigWidth2Offset(QString name)
{
    return jigValue(name, "width2Offset");
}

double TykSettings::jigLengthOffset(QString name)
{
    return jigValue(name, "lengthOffset");
}
