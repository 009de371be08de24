// Reads packed template files (the description, the picture and the board, the description alone as the
// catalogue's scan reads it in place from the first block, and the open command's skip to the board record), imports them into the user template folder, and applies template manifests, from arbitrary bytes.
#include "FuzzSupport.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Constraint.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/FioHeader.h"
#include "templates/TemplateCatalog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

enum Reader { ReadFile, SkipToBoard, Manifest, Import, Describe, ReaderCount };

// Every file below the user template folder.
int filesInUserFolder()
{
    int n = 0;
    QDirIterator it(TemplateCatalog::userDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

void readPacked(const QByteArray& input)
{
    const QString path = FuzzSupport::file(input, QStringLiteral(".tvt"));
    if (path.isEmpty())
        return;
    TemplateInfo t;
    QByteArray picture;
    Board* board = nullptr;
    QString error;
    TemplateCatalog::readFile(path, &t, &picture, &board, error);
    delete board;
}

// The description alone, as the catalogue's scan reads it.
void describe(const QByteArray& input)
{
    const QString path = FuzzSupport::file(input, QStringLiteral(".tvt"));
    if (path.isEmpty())
        return;
    TemplateInfo t;
    QString error;
    TemplateCatalog::readFile(path, &t, nullptr, nullptr, error);
}

void skipAndLoad(const QByteArray& input)
{
    FuzzSupport::Stream stream(input);
    Fio::Header header;
    if (!header.load(stream.get()) || header.type != Fio::FileTypeTemplate)
        return;
    if (TemplateCatalog::skipToBoard(stream.get()))
        std::unique_ptr<Board>(Board::load(stream.get()));
}

// A failed import writes nothing; a good one writes exactly one file, which
// lies inside the user template folder.
void import(const QByteArray& input)
{
    const QString path = FuzzSupport::file(input, QStringLiteral(".tvt"));
    if (path.isEmpty())
        return;
    const int before = filesInUserFolder();
    QString installed, error;
    const bool ok = TemplateCatalog::importFile(path, &installed, error);
    const int after = filesInUserFolder();
    if (!ok && after != before)
        std::abort();
    if (ok) {
        const QString root = QDir(TemplateCatalog::userDir()).absolutePath() + QLatin1Char('/');
        if (after != before + 1 || !QFileInfo(installed).absoluteFilePath().startsWith(root))
            std::abort();
        QFile::remove(installed);
        // The category folder goes too when the file was its only one.
        QDir().rmdir(QFileInfo(installed).absolutePath());
    }
}

QByteArray packed(const TemplateInfo& t, const QByteArray& picture, Board* board)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.tvt"));
    QString error;
    if (!TemplateCatalog::writeFile(path, t, picture, board, error))
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // Each board read clears heightmaps sized by its record; at the lowest
    // budget the same boards work at a coarser resolution through the same code.
    static const bool budget = (Board::limitGridBytes(Board::MinGridBytes), true);
    (void)budget;
    if (size == 0)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case ReadFile: readPacked(input); break;
    case SkipToBoard: skipAndLoad(input); break;
    case Manifest: {
        TemplateInfo t;
        TemplateCatalog::applyManifestJson(input, t);
        TemplateCatalog::formatSize(t);
        TemplateCatalog::carveTimeText(t, QUALITY_GOOD, 24, 16);
        break;
    }
    case Import: import(input); break;
    case Describe: describe(input); break;
    default: break;
    }
    Constraint::clearAll();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    FuzzSupport::application();
    Board board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Seed"), false, false, false, false);
    TemplateInfo t;
    t.name = QStringLiteral("Welcome");
    t.category = QStringLiteral("Sign");
    const QByteArray plain = packed(t, {}, &board);
    t.description = QStringLiteral("A door sign\nwith two lines");
    t.tags = {QStringLiteral("door"), QStringLiteral("house")};
    t.bits = {QStringLiteral("1/8\" Cutting")};
    t.length = 12, t.width = 8, t.thickness = 0.75;
    t.carveSeconds = {-1, 3600, 5000, -1};
    auto* line = new Carving(&board, 0, Carving::VectorOutline);
    line->addVertex(10, 10, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    line->addVertex(200, 10, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    const QByteArray full = packed(t, QByteArray("\x89PNG\r\n\x1a\n", 8), &board);
    for (unsigned char reader : {ReadFile, SkipToBoard, Import, Describe}) {
        seeds.add(QStringLiteral("plain-%1").arg(reader), reader, plain);
        seeds.add(QStringLiteral("full-%1").arg(reader), reader, full);
    }
    seeds.add(QStringLiteral("manifest"), Manifest, TemplateCatalog::manifestJson(t));
}
