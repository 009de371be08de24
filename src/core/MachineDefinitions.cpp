/*
 * Copies shipped "*.pp" definitions into the library's machines folder, lists them by shown name
 * and turns a chosen name back into a path. The first call of TykSettings::machinesDir() does the
 * installing, and both the listing and the path lookup go through it before they search. Library
 * files come ahead of shipped ones, and machineNameAlias() links file names to shown names for
 * both. Parsing for G-code stands apart: it works on bytes the caller has already read.
 */
#include "core/MachineDefinitions.h"

#include "core/TykSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace {

// Set before the install runs and never cleared, so a failed install is not tried again in this
// process.
bool s_installed = false;

const char* const kNeverListed[] = {"generic",     "Xcarver",         "Xcarve",         "Laguna(.mmg)",
                                    "Mach3(.txt)", "Snapmaker(.cnc)", "X-Carve(.gcode)"};

// Hides files from machineNames() only; machineFilePath() still resolves them. Names arrive
// without their last suffix, so "Mach3(.txt).pp" is compared as "Mach3(.txt)" and matches.
bool neverListed(const QString& base)
{
    for (const char* n : kNeverListed)
        if (base.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QFileInfoList definitionsIn(const QString& dir)
{
    return QDir(dir).entryInfoList({QStringLiteral("*.pp")}, QDir::Files, QDir::Unsorted);
}

// Library folder first, so a user's edited copy is found before the shipped file of the same name.
QStringList searchOrder()
{
    return QStringList{TykSettings::machinesDir()} + machinesDirPath();
}

} // namespace

QStringList machinesDirPath()
{
    QStringList dirs;
    const QString data = TykSettings::appDataDir();
    if (QFileInfo(data).isDir())
        dirs << data;
    // With data at "/opt/app/data" this looks for "/opt/app/machines".
    const QString beside = QFileInfo(data).absolutePath() + QStringLiteral("/machines");
    if (QFileInfo(beside).isDir())
        dirs << beside;
    return dirs;
}

bool readMachineDefinition(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    return err.error == QJsonParseError::NoError && doc.isObject() &&
           doc.object().value("machine").isObject();
}

bool parseGCodeMachineDefinition(const QByteArray& bytes, GCodeMachineDefinition& out)
{
    if (bytes.size() > MaxMachineDefinitionBytes)
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonValue machine = doc.object().value(QStringLiteral("machine"));
    if (!machine.isObject())
        return false;
    const QJsonObject m = machine.toObject();
    const QString extension = m.value(QStringLiteral("extension")).toString();
    if (!isPlainMachineExtension(extension))
        return false;
    auto lines = [](const QJsonValue& value) {
        QStringList list;
        // An entry that is not a string becomes an empty line, so the others keep their places.
        for (const QJsonValue& line : value.toArray())
            list << line.toString();
        return list;
    };
    // Filled only after all checks pass, so a refused definition leaves `out` untouched. Missing
    // keys read as empty text or empty lists.
    out.name = m.value(QStringLiteral("name")).toString();
    out.extension = extension;
    out.lineEnding = m.value(QStringLiteral("line-ending")).toString();
    out.header = lines(m.value(QStringLiteral("header")));
    out.footer = lines(m.value(QStringLiteral("footer")));
    out.toolChange = lines(m.value(QStringLiteral("toolChange")));
    return true;
}

bool isPlainMachineExtension(const QString& extension)
{
    if (extension.size() > 16)
        return false;
    // isLetterOrNumber() also accepts accented letters and other scripts, hence the limit to codes
    // below 128. An empty extension passes.
    for (const QChar c : extension)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return false;
    return true;
}

QString machineNameAlias(const QString& baseName)
{
    static const struct {
        const char* base;
        const char* shown;
    } aliases[] = {
        {"Digital_Wood_Carver", "Digital Wood Carver"},
        {"grbl", "generic grbl"},
        {"Laguna_mmg", "Laguna"},
        {"Sainsmart", "Sainsmart/Genmitsu"},
        {"Sienci_LongMill", "Sienci LongMill"},
        {"X-Carve_gcode", "X-Carve"},
    };
    // Known files are matched whatever their case; others just have underscores turned to spaces,
    // so "My_Router" shows as "My Router".
    for (const auto& a : aliases)
        if (baseName.compare(QLatin1String(a.base), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(a.shown);
    QString shown = baseName;
    return shown.replace(QLatin1Char('_'), QLatin1Char(' '));
}

void installMachineDefinitions(const QString& folder, const QStringList& shipping)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        qDebug("could not create machines folder %s", qPrintable(folder));
        return;
    }
    QFileInfoList shipped;
    for (const QString& dir : shipping)
        shipped += definitionsIn(dir);
    if (shipped.isEmpty())
        qDebug("no machine definitions shipped in %s",
               qPrintable(shipping.isEmpty() ? TykSettings::appDataDir() : shipping.join(" | ")));
    // Canonical paths resolve links, so the same folder reached by two routes still counts as one.
    const QString folderCanonical = QFileInfo(folder).canonicalFilePath();
    for (const QFileInfo& src : shipped) {
        // When the library's folder is itself a shipping folder there is nothing to install.
        if (QFileInfo(src.absolutePath()).canonicalFilePath() == folderCanonical)
            continue;
        const QString target = folder + QLatin1Char('/') + src.fileName();
        const QFileInfo targetInfo(target);
        // exists() follows links and is false for a dangling one, so isSymLink() is asked too.
        if (targetInfo.exists() || targetInfo.isSymLink()) {
            // An installed file gives way only when it does not load and the shipped one does.
            // This also settles duplicates: once the first shipping folder's valid copy is in, the
            // second folder's is skipped.
            if (readMachineDefinition(target) || !readMachineDefinition(src.absoluteFilePath()))
                continue;
            const QString kept = target + QStringLiteral(".broken");
            // QFile::rename() refuses an existing destination, so an earlier kept copy goes first.
            // The ".broken" ending keeps the file out of the "*.pp" listing.
            QFile::remove(kept);
            if (!QFile::rename(target, kept)) {
                qDebug("could not set aside unreadable machine definition %s", qPrintable(target));
                continue;
            }
            qDebug("machine definition %s did not load; replacing it (old copy kept as %s)",
                   qPrintable(src.fileName()), qPrintable(QFileInfo(kept).fileName()));
        }
        if (QFile::copy(src.absoluteFilePath(), target))
            qDebug("installed machine definition %s", qPrintable(src.fileName()));
        else
            qDebug("could not install machine definition %s -> %s", qPrintable(src.absoluteFilePath()),
                   qPrintable(target));
    }
}

QString TykSettings::machinesDir()
{
    const QString folder = libraryDir() + QStringLiteral("/machines");
    if (!s_installed) {
        s_installed = true;
        installMachineDefinitions(folder, machinesDirPath());
    }
    return folder;
}

QString TykSettings::machineDisplayName(const QString& baseName)
{
    return machineNameAlias(baseName);
}

QStringList TykSettings::machineNames()
{
    const QStringList folders = searchOrder();
    QStringList names;
    for (const QString& dir : folders) {
        for (const QFileInfo& fi : definitionsIn(dir)) {
            const QString base = fi.completeBaseName();
            if (base.isEmpty() || neverListed(base))
                continue;
            const QString shown = machineNameAlias(base);
            // The library copy and its shipped original share a shown name and give one entry.
            if (!names.contains(shown, Qt::CaseInsensitive))
                names << shown;
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    qDebug("machine definitions: %d found (%s)", int(names.size()), qPrintable(folders.join(" | ")));
    return names;
}

// Accepts a file's base name or its shown name. An existing file of that name wins; otherwise
// "Laguna" is matched through the alias to "Laguna_mmg", giving "Laguna_mmg.pp".
QString TykSettings::machineFilePath(const QString& name)
{
    const QString machines = machinesDir();
    const QStringList folders = searchOrder();
    QString base = name;
    bool direct = false;
    for (const QString& dir : folders)
        if (QFileInfo::exists(dir + QLatin1Char('/') + name + QStringLiteral(".pp")))
            direct = true;
    if (!direct) {
        bool found = false;
        for (const QString& dir : folders) {
            for (const QFileInfo& fi : definitionsIn(dir)) {
                if (machineNameAlias(fi.completeBaseName()).compare(name, Qt::CaseInsensitive) == 0) {
                    base = fi.completeBaseName();
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    const QString installed = machines + QLatin1Char('/') + base + QStringLiteral(".pp");
    if (QFileInfo::exists(installed))
        return installed;
    // Reached when the library holds no such file, for example after a failed copy; the shipped
    // one then serves.
    for (const QString& dir : machinesDirPath()) {
        const QString shipped = dir + QLatin1Char('/') + base + QStringLiteral(".pp");
        if (QFileInfo::exists(shipped))
            return shipped;
    }
    // Nothing exists under that name: the caller gets the library path it would have, so a
    // returned path is no proof of a file.
    return installed;
}
