// "--repro-save" and "--save-with-pattern": a pattern carving placed on a
// board and the project saved, the steps a save of a user's project takes.
#include "app/ToolModes.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/Prefs.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/Cache.h"
#include "core/Fio.h"
#include "core/FioHeader.h"
#include "patterns/Pattern.h"
#include "widgets/Cursors.h"

#include <QBuffer>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <memory>

namespace ToolModes {

// Sets the shared preference that the self-test and both save modes start from; it has to run
// before they place their carvings.
void setDefaultBit()
{
    prefs.selBit = BitManager::getInstance()->getBit(Bit::Archetype(0), 0.0625f, 0.0625f, 0.0f);
}

// Serializes into memory, so a failure here touches no file. `error` must not be null, as it is
// written through without a test. After false, `bytes` may hold part of a project and must not be
// used.
bool writeProjectBytes(Board& board, int headerVersion, QByteArray& bytes, QString* error)
{
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        *error = buffer.errorString();
        return false;
    }
    Fio fio(buffer, Fio::Write);
    const Fio::Header header(Fio::FileTypeProject, headerVersion);
    // The header comes first, as readProjectFile() reads it first; the board is not attempted when
    // the header fails.
    const bool ok = header.save(&fio) && board.save(&fio);
    // The error text is tested as well as the result, so an error noted along the way fails the
    // save even if both calls returned true.
    if (!ok || !fio.errorText.isEmpty()) {
        *error = fio.errorText.isEmpty() ? QStringLiteral("the project could not be written") : fio.errorText;
        return false;
    }
    // Closing can fail too, so success is reported only after it.
    if (!fio.close()) {
        *error = fio.errorText.isEmpty() ? QStringLiteral("the project could not be closed") : fio.errorText;
        return false;
    }
    return true;
}

// Returns a board the caller must delete, or null when the file cannot be opened or is not a
// readable project. headerVersion may be null; it is written only on success, so a caller's
// default survives a failure.
Board* readProjectFile(const QString& path, int* headerVersion)
{
    Fio fio;
    if (!fio.open(path, Fio::Read))
        return nullptr;
    Fio::Header header;
    Board* board = nullptr;
    if (header.load(&fio) && header.type == Fio::FileTypeProject)
        board = Board::load(&fio);
    // Reached for good and bad headers alike, so an opened file is closed in either case.
    fio.close();
    if (board && headerVersion)
        *headerVersion = header.version;
    return board;
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    // A good file is replaced only by a complete one.
    QSaveFile file(path);
    // A short write or an error makes the sizes differ, and commit() is then not reached. Without
    // it QSaveFile drops its temporary file and leaves the target alone.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

namespace {

// Compares the bit's marker with the live value. `bit` must not be null; the callers test that
// first.
const char* aliveText(const Bit* bit, const char* alive, const char* dead)
{
    return bit->magic == Bit::LiveMagic ? alive : dead;
}

} // namespace

// Places the pattern on a new board. Returns 2 when the pattern cannot be read or the output
// cannot be written, and 3 when the project cannot be serialized.
int reproSave(const QStringList& args)
{
    initCursors();
    initCaches();
    const QString patternPath = pathArgument(args, 2);
    const QString output = pathArgument(args, 3);
    Pattern pattern;
    if (!pattern.load(patternPath, true)) {
        std::fprintf(stderr, "--repro-save: cannot read %s\n", patternPath.toLocal8Bit().constData());
        return 2;
    }
    std::fprintf(stderr, "--repro-save: pattern %dx%d rise %g\n", pattern.width(), pattern.height(),
                 pattern.body ? double(pattern.body->rise) : 0.0);
    setDefaultBit();
    std::fprintf(stderr, "--repro-save: selBit=%p\n", static_cast<void*>(prefs.selBit));

    auto board = std::make_unique<Board>(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
    const int upm = board->upm;
    std::printf("--repro-save: board %d x %d upm %d\n", board->faceWidthUnits(0), board->faceHeightUnits(0), upm);
    auto* carving = new Carving(board.get(), 0, pattern, upm, upm, 4 * upm, 4 * upm, 0);
    Cut* cut = carving->currentCut;
    std::printf("--repro-save: carving %p  cut=%p defaultCut=%p  bit=%p\n", static_cast<void*>(carving),
                static_cast<void*>(cut), static_cast<void*>(carving->defaultCut),
                static_cast<void*>(cut ? cut->bit : nullptr));
    // Flushed before the save, so the pointers above are already out should the process die in it.
    std::fflush(stdout);

    QByteArray bytes;
    QString error;
    if (!writeProjectBytes(*board, 1, bytes, &error)) {
        std::fprintf(stderr, "--repro-save: SAVE FAILED: %s\n", error.toLocal8Bit().constData());
        return 3;
    }
    if (!writeWhole(output, bytes)) {
        std::fprintf(stderr, "--repro-save: cannot write %s\n", output.toLocal8Bit().constData());
        return 2;
    }
    std::printf("--repro-save: wrote %s (%lld bytes)\n", output.toLocal8Bit().constData(),
                static_cast<long long>(bytes.size()));
    return 0;
}

// Unlike reproSave(), this adds the pattern to an existing project. Returns 2 when an input cannot
// be read and 1 when the save fails.
int saveWithPattern(const QStringList& args)
{
    const QString projectPath = pathArgument(args, 2);
    const QString patternPath = pathArgument(args, 3);
    const QString output = pathArgument(args, 4);
    // Flushes each step at once: if the process dies, the last line printed names the step it was
    // in.
    auto step = [](const char* text) {
        std::printf("%s\n", text);
        std::fflush(stdout);
    };

    step("step 1: bit manager");
    setDefaultBit();
    std::printf("  prefs.selBit = %p%s\n", static_cast<void*>(prefs.selBit),
                prefs.selBit ? aliveText(prefs.selBit, " (alive)", " (NOT ALIVE)") : "");
    std::fflush(stdout);

    step("step 2: load project");
    // Replaced by the version in the file, so that the project is saved under the header version
    // it was read with.
    int headerVersion = 1;
    std::unique_ptr<Board> board(readProjectFile(projectPath, &headerVersion));
    if (!board) {
        std::fprintf(stderr, "--save-with-pattern: cannot read %s\n", projectPath.toLocal8Bit().constData());
        return 2;
    }
    std::printf("  board patternBit=%p roughBit=%p\n", static_cast<void*>(board->patternBit()),
                static_cast<void*>(board->roughBit()));
    std::fflush(stdout);

    step("step 3: load pattern");
    Pattern pattern;
    // Tested in this order because the body is used only once it is known to exist. It must have a
    // grid or be reduced, otherwise there is nothing to place.
    if (!pattern.load(patternPath, true) || !pattern.body || (!pattern.body->grid && !pattern.body->isReduced())) {
        std::fprintf(stderr, "--save-with-pattern: cannot read %s\n", patternPath.toLocal8Bit().constData());
        return 2;
    }

    step("step 4: place it");
    const int upm = board->upm;
    // Position and size follow the board's units and are cut to whole numbers: 125 units per inch
    // give 62 and 187.
    auto* carving = new Carving(board.get(), 0, pattern, upm / 2, upm / 2, int(std::trunc(1.5 * upm)),
                                int(std::trunc(1.5 * upm)), 0);
    carving->setName(QStringLiteral("ReproPattern"));
    Cut* cut = carving->currentCut;
    // The carving may have no cut; if it has one, the cut takes the board's own pattern bit.
    if (cut)
        cut->setBit(board->patternBit());
    std::printf("  carving=%p cut=%p bit=%p\n", static_cast<void*>(carving), static_cast<void*>(cut),
                static_cast<void*>(cut ? cut->bit : nullptr));
    // Printed again after placing, to be compared with the pointers of step 2.
    std::printf("  patternBit=%p roughBit=%p\n", static_cast<void*>(board->patternBit()),
                static_cast<void*>(board->roughBit()));
    if (Bit* bit = board->patternBit())
        std::printf("  patternBit alive=%s name=\"%s\"\n", aliveText(bit, "yes", "NO"),
                    bit->description.name.toLocal8Bit().constData());
    std::fflush(stdout);

    step("step 5: SAVE");
    QByteArray bytes;
    QString error;
    // The output is written only when serializing worked, so an earlier file there survives a
    // failure in either half.
    const bool saved = writeProjectBytes(*board, headerVersion, bytes, &error) && writeWhole(output, bytes);
    std::printf("step 6: done -- save %s -> %s\n", saved ? "OK" : "FAILED", output.toLocal8Bit().constData());
    std::fflush(stdout);
    return saved ? 0 : 1;
}

} // namespace ToolModes
