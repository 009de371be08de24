// Reads the compiler's records inside a project's carving records (pocket region data, vector group region
// data), older-line programs read back from a card, through the patches of their metadata and quality, and
// the machine definitions that shape G-code output.
#include "FuzzBits.h"
#include "FuzzSupport.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/Board.h"
#include "compiler/Piece.h"
#include "compiler/PocketRegionData.h"
#include "compiler/Script3.h"
#include "compiler/Script4.h"
#include "compiler/VectorGroupData.h"
#include "core/TykSettings.h"

#include <QFile>

#include <memory>
#include <vector>

namespace {

// The first input byte modulo ReaderCount picks the reader, so a byte of 6 gives 6 % 4 = 2, the
// OlderLinePatchReader. The seeds use the same values as their first byte. ReaderCount must stay
// last, and inserting a reader before others changes what existing inputs reach.
enum Reader : unsigned char {
    PocketReader,
    VectorGroupReader,
    OlderLinePatchReader,
    MachineDefinitionReader,
    ReaderCount
};

void setUp()
{
    FuzzBits::libraryBits();
}

// Reads up to four records back to back from one stream, stopping at the first that fails to load.
// Earlier records stay alive while later ones load, so several exist side by side before they are
// all destroyed.
void readPockets(Fio* fio)
{
    std::vector<std::unique_ptr<PocketRegionData>> read;
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<PocketRegionData> data(PocketRegionData::load(fio, nullptr));
        if (!data)
            break;
        // Handing the record its own value runs the setter on whatever number the bytes held.
        data->setStepOver(data->stepOver);
        read.push_back(std::move(data));
    }
    read.clear();
}

void readVectorGroups(Fio* fio)
{
    std::vector<std::unique_ptr<VectorGroupData>> read;
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<VectorGroupData> data(VectorGroupData::load(fio, nullptr));
        if (!data)
            break;
        // What the group asks of a loaded record before its outlines exist.
        data->cutRegions();
        data->fillParity();
        data->isOnPixel(0, 0);
        read.push_back(std::move(data));
    }
    read.clear();
}

// The carve times and quality patched into a program read back from a card;
// a refused program must come back unchanged.
void patchOlderLineProgram(const QByteArray& input)
{
    // The working copy is patched while input stays as it was, to serve as the reference for both
    // checks.
    QByteArray program = input;
    const int times[4] = {60, 120, 180, 240};
    if (!Script3::setMetaData(program, times, 4, 1) && program != input)
        abort();
    // Runs whether or not the metadata was accepted. It may change bytes of the program, but never
    // its length.
    Script3::resetQuality(program, 3);
    if (program.size() != input.size())
        abort();
}

// The input as a machine definition: one face of a small board compiled with
// G-code output on, one block of points through it.
void compileWithDefinition(const QByteArray& input)
{
    {
        // The file name matches the machine type set on the board below, and each input overwrites
        // it. The enclosing block closes the file, so its contents are written out before the
        // compile starts.
        QFile f(TykSettings::machinesDir() + QStringLiteral("/Fuzz.pp"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.write(input);
    }
    // Made once per process and kept, as is the bit below; only the definition file and the script
    // are new for each input.
    static Board* board = [] {
        auto* b = new Board(8, 16, 16, 4, Board::Inches, QStringLiteral("Fuzz"), false, false, false, false);
        b->setGenerateGCodeOutput(true);
        b->setGCodeMachineType(QStringLiteral("Fuzz"));
        return b;
    }();
    static Bit* bit = [] {
        auto* b = new Bit(QStringLiteral("Flat (1/4)"), Bit::Straight, 0.25f, 0, 0);
        b->description.toolType = Bit::Endmill;
        b->description.vectorVel = {0.1f, 1.0f, 0.2f, 0.5f, 0.4f, 0.25f};
        b->description.plungeVel = 0.2f;
        b->description.rpm = 18000;
        return b;
    }();
    // Declared before the script, which is given its address, so the list is destroyed after the
    // script.
    QList<int> times;
    Script4 script(QStringLiteral("Fuzz"), 0, 0, QUALITY_GOOD, &times);
    script.addBoard(board, BOARD_FLAT);
    script.addFace(0);
    Piece* piece = script.piece(0);
    bool toolChange = false, last = false;
    // The piece's current bit is set by hand here, because outputGCode() is called directly with a
    // ready block of points.
    piece->currentBitEntry = piece->_checkAddBitEntry(nullptr, piece->addBit(bit), nullptr, toolChange, last);
    // Three groups of four floats. The length passed on is in bytes, 12 * 4 = 48, not a count of
    // floats or points.
    const float points[] = {0.5f, 0.5f, 0.1f, 1, 1.5f, 0.5f, 0.1f, 1, 1.5f, 0.5f, 0.3f, 1};
    piece->outputGCode(reinterpret_cast<const unsigned char*>(points), int(sizeof points), 1.0, false,
                       QUALITY_DRAFT, 4, 0);
    script.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    setUp();
    if (size == 0)
        return 0;
    {
        // What the stream delivered lives until it ends; the bits go after.
        FuzzSupport::Stream fio(data + 1, size - 1);
        switch (data[0] % ReaderCount) {
        case PocketReader: readPockets(fio.get()); break;
        case VectorGroupReader: readVectorGroups(fio.get()); break;
        case OlderLinePatchReader: patchOlderLineProgram(FuzzSupport::bytes(data + 1, size - 1)); break;
        case MachineDefinitionReader: compileWithDefinition(FuzzSupport::bytes(data + 1, size - 1)); break;
        }
    }
    FuzzBits::dropReadBits();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    setUp();
    seeds.add("older-line-empty-program", OlderLinePatchReader, Script3(0, 7).data());
    // In the raw string \n stays a backslash and an n, which JSON then reads as a line feed; a
    // real line break inside a JSON string would be invalid.
    seeds.add("machine-definition", MachineDefinitionReader,
              QByteArray(R"({"machine": {"name": "Mill", "extension": "nc", "line-ending": "\n",
                  "safe-height": "0.5", "header": ["G90\n"], "footer": ["M2\n"],
                  "toolChange": ["M6 T%toolnumber (%toolname) Z%safeheight\n"], "spindle-control": true,
                  "coolant": false, "max-spindle-rpm": 12000, "spindle-dwell": 1.5}})"));
    PocketRegionData pocket(nullptr);
    seeds.add("pocket", PocketReader, FuzzSupport::written([&](Fio* fio) { return pocket.save(fio); }));
    // Changed only after the first pocket seed was written, so that one keeps the default values.
    // The next seed holds the changed record twice, which takes the loop in readPockets() past its
    // first round.
    pocket.setStrategy(2);
    pocket.trailingCut = true;
    seeds.add("pocket-twice", PocketReader,
              FuzzSupport::written([&](Fio* fio) { return pocket.save(fio) && pocket.save(fio); }));
    VectorGroupData group;
    seeds.add("vector-group", VectorGroupReader, FuzzSupport::written([&](Fio* fio) { return group.save(fio); }));
    group.setType(3, RegionInfo::Centerline);
    group.setState(3, RegionInfo::On);
    group.setState(0, RegionInfo::Unset);
    group.setPocketBit(BitManager::getInstance()->getBit(QStringLiteral("1/8\" Cutting")));
    group.toolMode = VectorGroupData::Toggle;
    group.hidden = true;
    seeds.add("vector-group-regions", VectorGroupReader,
              FuzzSupport::written([&](Fio* fio) { return group.save(fio) && group.save(fio); }));
    Bit* bit = BitManager::getInstance()->getBit(QStringLiteral("1/4\" Cutting"));
    // Without this bit in the library both seeds are left out, since a bit is part of the record.
    if (bit)
        for (unsigned short version : {1, 2})
            seeds.add(QStringLiteral("pocket-v%1").arg(version), PocketReader, FuzzSupport::written([&](Fio* fio) {
                          bool known = false;
                          // The order of these writes is the record's layout: magic and version,
                          // tag, bit, then two floats. The chain stops at the first write that
                          // fails, and ok carries the failure to the return.
                          bool ok = fio->writeMagic(PocketRegionData::RecordMagic, version) &&
                                    fio->writeTag(PocketRegionData::RecordMagic, &known, &known) && bit->save(fio) &&
                                    fio->writeFloat(0.3) && fio->writeFloat(0.1);
                          // Version 2 has two more floats and an integer at its end; a version 1
                          // record stops before them.
                          if (version == 2)
                              ok = ok && fio->writeFloat(0.02) && fio->writeFloat(60) && fio->writeInt(2);
                          return ok;
                      }));
}
