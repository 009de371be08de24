// The template's files: the JSON manifest, the picture and manifest beside a
// project, the packed template file (header, manifest, picture, board) and
// its export and import. Packed files and manifests come from anywhere: every
// count is checked against what remains, every text is cleaned, and nothing
// is written outside the one category folder an import names.
#include "templates/TemplateCatalog.h"

#include "templates/ManifestFields.h"

#include "board/Board.h"
#include "core/Fio.h"
#include "core/FioHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

QString fileText(const char* text)
{
    return QCoreApplication::translate("TemplateCatalog", text);
}

// Limits on what a manifest from outside may bring.
constexpr qsizetype MaxNameChars = 200;
constexpr qsizetype MaxDescriptionChars = 4000;
constexpr double MaxSizeInches = 10000;

const char* const qualityKeys[4] = {"draft", "normal", "best", "optimal"};

// Control characters are dropped; a description keeps its line breaks and tabs.
bool isControl(char16_t u, bool multiLine)
{
    const bool control = u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029;
    return control && !(multiLine && (u == '\n' || u == '\t'));
}

QString cleaned(const QString& text, qsizetype limit, bool multiLine)
{
    // Most texts need nothing: they are kept as they are, without a copy.
    if (text.size() <= limit &&
        std::none_of(text.cbegin(), text.cend(), [multiLine](QChar c) { return isControl(c.unicode(), multiLine); }))
        return text;
    QString out;
    out.reserve(std::min(text.size(), limit));
    for (const QChar c : text) {
        if (out.size() >= limit)
            break;
        if (isControl(c.unicode(), multiLine))
            continue;
        out.append(c);
    }
    // A cut must not leave half of a surrogate pair.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

void appendStrings(const QStringList& strings, QStringList& list)
{
    for (const QString& s : strings) {
        if (list.size() >= ManifestFields::MaxListEntries)
            break;
        list << cleaned(s, MaxNameChars, false);
    }
}

// A size member: a finite number of inches from 0 to 10,000, else 0.
double sizeOf(const std::optional<double>& size)
{
    const double d = size.value_or(0);
    return std::isfinite(d) && d >= 0 && d <= MaxSizeInches ? d : 0;
}

QString nameOnly(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Puts `from` in the place of `to` in one step: the file at `to` stays whole
// until the new one has taken its name.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The category of an import as one folder name inside the user folder:
// anything that could name another place, or a hidden folder the scan never
// lists, becomes "Other".
QString folderCategory(const QString& category)
{
    const QString c = category.trimmed();
    if (c.isEmpty() || c.startsWith(QLatin1Char('.')) || c.contains(QLatin1Char('/')) ||
        c.contains(QLatin1Char('\\')) || c.contains(QChar(0)))
        return QStringLiteral("Other");
    return c;
}

} // namespace

QByteArray TemplateCatalog::manifestJson(const TemplateInfo& t)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), t.name);
    o.insert(QStringLiteral("category"), t.category);
    if (!t.description.isEmpty())
        o.insert(QStringLiteral("description"), t.description);
    if (!t.machineTarget.isEmpty())
        o.insert(QStringLiteral("machineTarget"), t.machineTarget);
    if (!t.generator.isEmpty())
        o.insert(QStringLiteral("generator"), t.generator);
    if (!t.tags.isEmpty())
        o.insert(QStringLiteral("tags"), QJsonArray::fromStringList(t.tags));
    if (!t.bits.isEmpty())
        o.insert(QStringLiteral("bits"), QJsonArray::fromStringList(t.bits));
    if (t.length > 0 && t.width > 0) {
        QJsonObject size;
        size.insert(QStringLiteral("length"), t.length);
        size.insert(QStringLiteral("width"), t.width);
        size.insert(QStringLiteral("thickness"), t.thickness);
        o.insert(QStringLiteral("size"), size);
    }
    QJsonObject seconds;
    for (int q = 0; q < 4; ++q)
        if (t.carveSeconds[q] >= 0)
            seconds.insert(QLatin1String(qualityKeys[q]), t.carveSeconds[q]);
    if (!seconds.isEmpty())
        o.insert(QStringLiteral("carveSeconds"), seconds);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

void TemplateCatalog::applyManifestJson(const QByteArray& json, TemplateInfo& t)
{
    ManifestFields f;
    if (!ManifestFields::readPlain(json, f) && !ManifestFields::readDocument(json, f))
        return;
    const QString name = cleaned(f.texts[ManifestFields::Name], MaxNameChars, false);
    const QString category = cleaned(f.texts[ManifestFields::Category], MaxNameChars, false);
    t.description = cleaned(f.texts[ManifestFields::Description], MaxDescriptionChars, true);
    t.machineTarget = cleaned(f.texts[ManifestFields::MachineTarget], MaxNameChars, false);
    t.generator = cleaned(f.texts[ManifestFields::Generator], MaxNameChars, false);
    appendStrings(f.lists[ManifestFields::Tags], t.tags);
    appendStrings(f.lists[ManifestFields::Bits], t.bits);
    if (!name.isEmpty())
        t.name = name;
    if (!category.isEmpty())
        t.category = category;
    t.length = sizeOf(f.sizes[ManifestFields::Length]);
    t.width = sizeOf(f.sizes[ManifestFields::Width]);
    t.thickness = sizeOf(f.sizes[ManifestFields::Thickness]);
    for (int q = 0; q < 4; ++q) {
        if (!f.seconds[q])
            continue;
        // Casting a value beyond int is undefined: such a value is ignored.
        const double d = *f.seconds[q];
        if (std::isfinite(d) && d >= 0 && d <= double(INT_MAX))
            t.carveSeconds[q] = int(std::trunc(d));
    }
}

bool TemplateCatalog::save(const TemplateInfo& t, const QImage* picture)
{
    const QFileInfo project(t.projectPath);
    const QString folder = project.absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning("could not create template folder %s", qPrintable(folder));
        return false;
    }
    const QString base = folder + QLatin1Char('/') + project.completeBaseName();
    bool ok = true;
    // Both files are written beside their place and take it only when whole,
    // so that a failed write keeps the old picture and manifest.
    if (picture && !picture->isNull()) {
        QSaveFile out(base + QStringLiteral(".png"));
        if (!out.open(QIODevice::WriteOnly) || !picture->save(&out, "PNG") || !out.commit()) {
            qWarning("could not write template thumbnail %s", qPrintable(base + QStringLiteral(".png")));
            ok = false;
        }
    }
    QSaveFile manifest(base + QStringLiteral(".json"));
    const QByteArray bytes = manifestJson(t);
    if (!manifest.open(QIODevice::WriteOnly) || manifest.write(bytes) != bytes.size() || !manifest.commit()) {
        qWarning("could not write template manifest %s", qPrintable(base + QStringLiteral(".json")));
        return false;
    }
    return ok;
}

bool TemplateCatalog::writeFile(const QString& path, const TemplateInfo& t, const QByteArray& pictureBytes,
                                Board* board, QString& error)
{
    if (!board) {
        error = fileText("There is no project to save.");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = fileText("Could not create %1.").arg(folder);
        return false;
    }
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    const QString manifest = QString::fromUtf8(manifestJson(t));
    bool written = false;
    {
        Fio fio;
        if (fio.open(part, Fio::Write) && Fio::Header(Fio::FileTypeTemplate, 1).save(&fio)) {
            written = fio.writeString(manifest) && fio.writeInt(int(pictureBytes.size())) &&
                      (pictureBytes.isEmpty() || fio.writeData(pictureBytes.constData(), int(pictureBytes.size()))) &&
                      board->save(&fio);
        }
        written = fio.close() && written;
    }
    if (!written) {
        error = fileText("Could not write %1.").arg(path);
        QFile::remove(part);
        return false;
    }
    if (!replaceFile(part, path)) {
        error = fileText("Could not replace %1.").arg(path);
        QFile::remove(part);
        return false;
    }
    return true;
}

bool TemplateCatalog::readFile(const QString& path, TemplateInfo* t, QByteArray* pictureBytes, Board** board,
                               QString& error)
{
    if (board)
        *board = nullptr;
    if (t && !pictureBytes && !board && readDescription(path, *t))
        return true;
    const QString name = nameOnly(path);
    Fio fio;
    Fio::Header header;
    if (!fio.open(path, Fio::Read) || !header.load(&fio)) {
        error = fileText("%1 could not be opened.").arg(name);
        return false;
    }
    if (header.type != Fio::FileTypeTemplate) {
        error = fileText("%1 is not a template.").arg(name);
        return false;
    }
    QString manifest;
    if (!fio.readString(&manifest)) {
        error = fileText("%1 is damaged.").arg(name);
        return false;
    }
    if (t) {
        const QFileInfo file(path);
        t->projectPath = path;
        t->packedPath = path;
        t->name = file.completeBaseName();
        t->category = file.dir().dirName();
        applyManifestJson(manifest.toUtf8(), *t);
    }
    if (!pictureBytes && !board)
        return true;
    int count = 0;
    const long at = fio.tell();
    // The count is refused before anything is allocated or skipped when more
    // bytes are claimed than the file holds after it.
    const qint64 left = at < 0 ? -1 : QFileInfo(path).size() - at - 4;
    if (!fio.readInt(&count) || count < 0 || left < 0 || count > left) {
        error = fileText("%1 is damaged.").arg(name);
        return false;
    }
    if (pictureBytes) {
        pictureBytes->resize(count);
        if (count > 0 && !fio.readData(pictureBytes->data(), count)) {
            pictureBytes->clear();
            error = fileText("%1 is damaged.").arg(name);
            return false;
        }
    } else if (!fio.seek(fio.tell() + count)) {
        error = fileText("%1 is damaged.").arg(name);
        return false;
    }
    if (!board)
        return true;
    Board* read = Board::load(&fio);
    if (!read) {
        error = fileText("The project inside %1 could not be read.").arg(name);
        return false;
    }
    *board = read;
    return true;
}

// The description alone, from one read of the file's first block: what a
// catalogue scan asks of every packed file. False when the header and the
// manifest do not both lie in that block; the caller then reads the file
// the ordinary way, which also gives the error.
bool TemplateCatalog::readDescription(const QString& path, TemplateInfo& t)
{
    return readDescription(AT_FDCWD, QFile::encodeName(path).constData(), path, t);
}

bool TemplateCatalog::readDescription(int folder, const char* name, const QString& path, TemplateInfo& t)
{
    // Plain system calls: a scan opens hundreds of files, and the file
    // object's own bookkeeping would cost as much as the read.
    char block[4096];
    qsizetype size = 0;
    {
        const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const ssize_t got = ::read(fd, block, sizeof block);
        ::close(fd);
        if (got <= 0)
            return false;
        size = qsizetype(got);
    }
    // The header and the manifest read in place, by the rules Fio::Header
    // and Fio::readString read them: "TYKT", the version, the properties (an
    // id, then a record string, to a zero id), then the manifest's record
    // string of `count` UTF-8 bytes (0xFFFF a null string; the counts from
    // 0xFFFB are reserved). Whatever does not fit the block is left to the
    // ordinary way.
    const auto* const bytes = reinterpret_cast<const unsigned char*>(block);
    qsizetype at = 6;
    if (size < at || bytes[0] != 'T' || bytes[1] != 'Y' || bytes[2] != 'K' || bytes[3] != 'T')
        return false;
    const auto recordString = [&](qsizetype& count) {
        if (size - at < 2)
            return false;
        count = bytes[at] << 8 | bytes[at + 1];
        at += 2;
        if (count == 0xFFFF) {
            count = -1;
            return true;
        }
        return count < 0xFFFB && count <= size - at;
    };
    for (;;) {
        if (at >= size)
            return false;
        if (bytes[at++] == 0)
            break;
        qsizetype count = 0;
        if (!recordString(count))
            return false;
        at += std::max<qsizetype>(count, 0);
    }
    qsizetype count = 0;
    if (!recordString(count))
        return false;
    QByteArray manifest;
    if (count >= 0) {
        // The bytes as they lie on the stack: nothing below keeps them.
        manifest = QByteArray::fromRawData(block + at, count);
        // Bytes that are no UTF-8 go the ordinary way, which reads them as
        // text first.
        if (!QUtf8StringView(manifest).isValidUtf8())
            return false;
    }
    // The file's complete base name and its folder's name, from the path.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype folderStart = slash > 0 ? path.lastIndexOf(QLatin1Char('/'), slash - 1) + 1 : 0;
    if (slash <= 0 || folderStart >= slash)
        return false;
    t.projectPath = path;
    t.packedPath = path;
    t.name = dot < 0 ? fileName : fileName.left(dot);
    t.category = path.mid(folderStart, slash - folderStart);
    applyManifestJson(manifest, t);
    return true;
}

bool TemplateCatalog::skipToBoard(Fio* fio)
{
    if (!fio)
        return false;
    QString manifest;
    int count = 0;
    if (!fio->readString(&manifest) || !fio->readInt(&count) || count < 0)
        return false;
    const long at = fio->tell();
    return at >= 0 && fio->seek(at + count);
}

bool TemplateCatalog::isTemplateFile(const QString& path)
{
    Fio fio;
    Fio::Header header;
    return fio.open(path, Fio::Read) && header.load(&fio) && header.type == Fio::FileTypeTemplate;
}

bool TemplateCatalog::exportFile(const TemplateInfo& t, const QString& path, QString& error)
{
    if (!t.generator.isEmpty()) {
        error = fileText("\"%1\" is built to order from your own photograph, so there is no project to export.").arg(t.name);
        return false;
    }
    if (t.projectPath.isEmpty() || !QFileInfo(t.projectPath).isFile()) {
        error = fileText("\"%1\" has no project file.").arg(t.name);
        return false;
    }
    const QString source = t.packedPath.isEmpty() ? t.projectPath : t.packedPath;
    if (QFileInfo::exists(path) && QFileInfo(path).canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        error = fileText("That is the file it is already in.");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = fileText("Could not create %1.").arg(folder);
        return false;
    }
    if (t.packedPath.isEmpty()) {
        std::unique_ptr<Board> board;
        {
            Fio fio;
            Fio::Header header;
            if (fio.open(t.projectPath, Fio::Read) && header.load(&fio) && header.type == Fio::FileTypeProject)
                board.reset(Board::load(&fio));
        }
        if (!board) {
            error = fileText("%1 could not be read.").arg(nameOnly(t.projectPath));
            return false;
        }
        QByteArray picture;
        if (!t.thumbPath.isEmpty()) {
            QFile in(t.thumbPath);
            if (in.open(QIODevice::ReadOnly))
                picture = in.readAll();
        }
        return writeFile(path, t, picture, board.get(), error);
    }
    // The copy is made beside the destination and takes its name only when
    // complete: a failed copy leaves the file there as it was.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part) || !replaceFile(part, path)) {
        QFile::remove(part);
        error = fileText("Could not write %1.").arg(path);
        return false;
    }
    return true;
}

bool TemplateCatalog::importFile(const QString& path, QString* installedPath, QString& error)
{
    TemplateInfo t;
    if (!readFile(path, &t, nullptr, nullptr, error))
        return false;
    const QString root = QFileInfo(userDir()).absoluteFilePath();
    if (QFileInfo(path).absoluteFilePath().startsWith(root + QLatin1Char('/'))) {
        error = fileText("\"%1\" is already in your templates.").arg(t.name);
        return false;
    }
    // A file whose board does not read is refused before anything is written.
    {
        Board* board = nullptr;
        if (!readFile(path, nullptr, nullptr, &board, error))
            return false;
        delete board;
    }
    const QString folder = root + QLatin1Char('/') + folderCategory(t.category);
    if (!QDir().mkpath(folder)) {
        error = fileText("Could not create %1.").arg(QFileInfo(folder).absoluteFilePath());
        return false;
    }
    const QString base = QFileInfo(path).completeBaseName();
    const QDir dir(folder);
    QString target = dir.filePath(base + QStringLiteral(".tvt"));
    for (int n = 2; QFileInfo::exists(target) && n <= 999; ++n)
        target = dir.filePath(QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(QStringLiteral("tvt")));
    if (QFileInfo::exists(target)) {
        error = fileText("Could not find a free name in %1.").arg(QFileInfo(folder).absoluteFilePath());
        return false;
    }
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(path, part) || !replaceFile(part, target)) {
        QFile::remove(part);
        error = fileText("Could not write %1.").arg(target);
        return false;
    }
    if (installedPath)
        *installedPath = target;
    return true;
}
