// Laser mode of a board: the material, the laser tools that run each setting
// and the laser head's place beside the spindle.
#include "board/Board.h"
#include "board/BoardRenderService.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "carving/Cut.h"
#include "core/TykSettings.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

// Whether two laser tools agree on every field that a laser tool is given
// from its settings.
bool sameLaserTool(const Bit::Description& a, const Bit::Description& b)
{
    // The numbers are compared exactly, which works because laserBitFor starts from a copy of the
    // tool's description and the same settings give the same values again. A further field written
    // there must be compared here too, or a change to that field alone would never reach the tool.
    return a.toolType == b.toolType && a.surface == b.surface && a.surfaceOffset == b.surfaceOffset &&
           a.searchRange == b.searchRange && a.velocityMode == b.velocityMode && a.rpm == b.rpm &&
           a.maxDepth == b.maxDepth && a.power == b.power && a.diameter == b.diameter &&
           a.plungeVel == b.plungeVel && a.maxPass == b.maxPass && a.vectorVel == b.vectorVel &&
           std::equal(std::begin(a.carve), std::end(a.carve), std::begin(b.carve));
}

const char* const ScanLagKey = "laser/scanLagMs";
const char* const HeadXKey = "laser/headOffsetX";
const char* const HeadYKey = "laser/headOffsetY";

// The head settings are read once per run; compiling reads them off the GUI
// thread, so the cache is atomic and filled under a one-time guard.
struct HeadSettings {
    // These starting values repeat the fallbacks that head() passes to storedNumber; the two
    // places must agree. The head offsets are in inches.
    std::atomic<double> scanLag{0};
    std::atomic<double> x{0.14};
    std::atomic<double> y{2.85};
};

// A stored number, or the default when the store holds none or something
// that is not a finite number.
double storedNumber(TykSettings& store, const char* key, double fallback)
{
    // The text "nan" or "inf" converts with ok set, so the finite test is needed besides the
    // conversion flag.
    bool ok = false;
    const double v = store.value(QLatin1String(key), fallback).toDouble(&ok);
    return ok && std::isfinite(v) ? v : fallback;
}

HeadSettings& head()
{
    // The setters also come through here, so the stored values are loaded before the first new one
    // is assigned and a late load cannot overwrite it.
    static HeadSettings settings;
    static std::once_flag once;
    std::call_once(once, [] {
        TykSettings store;
        settings.scanLag = std::max(0.0, storedNumber(store, ScanLagKey, 0.0));
        settings.x = storedNumber(store, HeadXKey, 0.14);
        settings.y = storedNumber(store, HeadYKey, 2.85);
    });
    return settings;
}

Bit* libraryBit(const char* name)
{
    return BitManager::getInstance()->getBit(QLatin1String(name));
}

// The three basic tools have fixed ids. Another name gets the low 23 bits of its hash with bits 23
// and 30 set, so a hash of 0x12345678 gives 0x40B45678. Such ids start at 0x40800000 and cannot
// meet the fixed ones. The explicit seed 0 keeps the id independent of Qt's per-process hash seed.
qint32 laserBitId(const QString& name)
{
    if (name == QLatin1String("Rastering"))
        return 0x40000100;
    if (name == QLatin1String("Etching"))
        return 0x40000101;
    if (name == QLatin1String("Cutting"))
        return 0x40000102;
    return qint32((qHash(name, 0) & 0x7FFFFFu) | 0x40800000u);
}

bool isLaserTool(const Bit* bit)
{
    return bit && bit->description.toolType == Bit::Laser;
}

// A pattern carving whose relief is a plain raster (or that has no pattern
// body yet).
bool plainRelief(const Carving* c)
{
    return c->carvingType() == Carving::PatternCarving &&
           (!c->pattern.body || c->pattern.body->renderMode == Pattern::Raster);
}

} // namespace

// Answers a reference, not a copy: `fresh` stands in while no material is named, so the caller
// must keep it alive as long as the answer is used.
const LaserMaterial& Board::activeLaserMaterial(LaserMaterial& fresh) const
{
    return _laserMaterial.name.isEmpty() ? fresh : _laserMaterial;
}

// Switching off clears the flag alone; the tools, the carvings' bits and the pattern bit stay as
// they are. Switching on updates the tools before the rastering bit is looked up, and without such
// a bit the pattern bit is kept.
void Board::setLaser(bool on)
{
    laser = on;
    if (!on)
        return;
    updateLaserBits();
    if (Bit* raster = rasteringBit())
        _patternBit = raster;
}

void Board::setLaserMaterial(const LaserMaterial& material)
{
    _laserMaterial = material;
    // The material is kept even when the tools are not updated here; a later setLaser(true) works
    // them out from it.
    if (isLaserOrTarvish2())
        updateLaserBits();
}

void Board::updateLaserBits()
{
    const LaserMaterial material = _laserMaterial.name.isEmpty() ? LaserMaterial() : _laserMaterial;
    // The answers are dropped on purpose: the call itself puts the tool in the library and updates
    // it, even for an operation that no carving uses yet.
    for (LaserSettings::Op op : {LaserSettings::Raster, LaserSettings::Etch, LaserSettings::Cut})
        laserBitFor(LaserSettings::fromMaterial(material, op));
    applyLaserSettings();
}

// Finds or makes the library tool named after the settings and the material, then writes the
// settings into it. Settings that give the same name share one tool, and the latest call decides
// its fields. Although the method is const, it changes the shared bit library. Answers null for no
// operation, an empty name or a tool that the library did not take.
Bit* Board::laserBitFor(const LaserSettings& s) const
{
    if (s.op == LaserSettings::None)
        return nullptr;
    LaserMaterial fresh;
    const QString name = s.bitName(activeLaserMaterial(fresh));
    if (name.isEmpty())
        return nullptr;
    BitManager* bits = BitManager::getInstance();
    Bit* tool = bits->getBit(name);
    Bit* base = libraryBit(s.op == LaserSettings::Raster ? "Rastering"
                           : s.op == LaserSettings::Cut  ? "Cutting"
                                                         : "Etching");
    if (!tool) {
        auto* made = base ? new Bit(*base) : new Bit();
        made->description.name = name;
        made->description.id = laserBitId(name);
        made->description.toolType = Bit::Laser;
        if (!base) {
            made->description.surface = 0;
            made->description.surfaceOffset = 1;
            made->description.searchRange = 1;
            made->description.velocityMode = 1;
            made->description.rpm = 0;
            made->description.maxDepth = 1.0f;
        }
        // The library's answer decides ownership: if it is another bit or null, the new one was
        // not taken and is deleted here.
        tool = bits->addBit(made);
        if (tool != made)
            delete made;
        if (!tool)
            return nullptr;
    }
    // The tool is a library bit that any board's background render may be
    // reading (its type and width give the through-cut mask): its fields are
    // worked out on a copy and written only when they change, after every
    // background render is cancelled and joined (they render again later).
    Bit::Description d = tool->description;
    // The base fields are copied on each call, so an existing tool follows later changes to its
    // base. The tool's own positive maxDepth is kept, and a tool that is its own base has nothing
    // to copy.
    if (base && base != tool) {
        const Bit::Description& b = base->description;
        d.surface = b.surface;
        d.surfaceOffset = b.surfaceOffset;
        d.searchRange = b.searchRange;
        d.velocityMode = b.velocityMode;
        d.rpm = b.rpm;
        if (d.maxDepth <= 0)
            d.maxDepth = b.maxDepth;
    }
    // Etching keeps the single pass, and both etching and cutting keep the 0.005 width; a raster
    // takes its step-over as width when that is positive.
    int power = 0;
    int passes = 1;
    float speed = 0;
    float width = 0.005f;
    switch (s.op) {
    case LaserSettings::Raster:
        power = s.fullPowerRaster ? 100 : s.raster.power;
        passes = s.rasterPasses;
        speed = s.raster.speed;
        width = s.stepOver > 0 ? s.stepOver : 0.005f;
        break;
    case LaserSettings::Cut:
        power = s.cut.power;
        speed = s.cut.speed;
        passes = s.cutPasses;
        break;
    default:
        power = s.etch.power;
        speed = s.etch.speed;
        break;
    }
    // A missing or zero speed is raised to 1/32, so the tool is not left with a feed of zero.
    speed = std::max(speed, 0.03125f);
    d.toolType = Bit::Laser;
    d.power = power;
    d.diameter = width;
    d.plungeVel = speed;
    // The depth of face 0 in inches is shared out over the passes: a 0.75 inch board in 3 passes
    // gives 0.25. Without a usable depth or scale the tool keeps its earlier maxPass.
    const double upi = _unitsPerInch;
    const double inches = upi > 0 ? faceDepthUnits(0) / upi : 0;
    if (inches > 0)
        d.maxPass = float(inches / std::max(1, passes));
    // All three steps hold the same speed, so the feed does not vary along the table.
    const Bit::VelTable table{-0.0f, speed, -0.05f, speed, -0.1f, speed};
    if (s.op == LaserSettings::Raster) {
        for (Bit::CarveData& carve : d.carve)
            carve = Bit::CarveData{100, table};
    } else {
        d.vectorVel = table;
    }
    // applyLaserSettings comes through here for each laser carving, so without this test an
    // unchanged tool would cancel the background renders again and again.
    if (!sameLaserTool(d, tool->description)) {
        BoardRenderService::cancelRendersForEdit();
        tool->description = d;
    }
    return tool;
}

Bit* Board::rasteringBit()
{
    return libraryBit("Rastering");
}

Bit* Board::etchingBit()
{
    return libraryBit("Etching");
}

Bit* Board::cuttingBit()
{
    return libraryBit("Cutting");
}

void Board::setLaserEditMode(bool on)
{
    // Setting the same mode again returns early and so keeps the selection; a real change clears
    // it on all faces.
    if (laserEditMode == on)
        return;
    laserEditMode = on;
    for (int face = 0; face < FaceCount; ++face)
        clearSelected(face);
}

double Board::laserScanLag()
{
    return head().scanLag;
}

void Board::setLaserScanLag(double ms)
{
    // Infinity would pass std::max, so a value that is not finite becomes 0 first, as a negative
    // one does.
    const double lag = std::isfinite(ms) ? std::max(0.0, ms) : 0.0;
    head().scanLag = lag;
    TykSettings().setValue(QLatin1String(ScanLagKey), lag);
}

double Board::laserHeadXOffset()
{
    return head().x;
}

double Board::laserHeadYOffset()
{
    return head().y;
}

void Board::setLaserHeadOffsets(double x, double y)
{
    // Both numbers are checked before either is written, so a bad one leaves the earlier pair
    // whole. Negative offsets are accepted.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    HeadSettings& h = head();
    h.x = x;
    h.y = y;
    TykSettings store;
    store.setValue(QLatin1String(HeadXKey), x);
    store.setValue(QLatin1String(HeadYKey), y);
}

// Brings the cuts in line with the laser settings in two walks: the carvings first, then the
// vector groups, whose tools are kept in their group data.
void Board::applyLaserSettings()
{
    LaserMaterial fresh;
    const LaserMaterial& material = activeLaserMaterial(fresh);
    const double upi = _unitsPerInch;
    const double inches = upi > 0 ? faceDepthUnits(0) / upi : 0;
    for (int face = 0; face < FaceCount; ++face) {
        CarvingNodeIterator it(roots[face], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            auto* c = static_cast<Carving*>(node);
            Cut* cut = c->defaultCut;
            if (!cut)
                continue;
            LaserSettings s = c->effectiveLaserSettings();
            // Without effective settings of its own, a carving that still names a laser operation
            // takes the material's values for it. With neither, it is no laser carving and its cut
            // is left alone.
            if (s.op == LaserSettings::None) {
                const int op = c->laserOp();
                if (op == LaserSettings::None)
                    continue;
                s = LaserSettings::fromMaterial(material, LaserSettings::Op(op));
            }
            Bit* tool = laserBitFor(s);
            if (tool && tool != cut->bit)
                cut->setBit(tool);
            if (s.op == LaserSettings::Raster && tool) {
                // The pass depth goes from inches to board units, rounded up. The small
                // subtraction keeps a product that is a hair above a whole number, such as
                // 50.0000000001, from becoming 51.
                const double pass = tool->description.maxPass;
                if (pass > 0 && upi > 0) {
                    const Dim depth(std::ceil(pass * upi - 1e-9));
                    if (!cut->depth.isEqual(depth))
                        cut->setDepth(depth);
                }
            }
            // Rounding up lets the passes reach through the board: 0.75 inch at 200 units per inch
            // in 4 passes is 37.5, so each takes 38 and together they cover 152 of 150 units. This
            // needs no tool, so the limits are set even when none was found.
            if (s.op == LaserSettings::Cut && inches > 0) {
                const Dim pass(std::ceil(inches / std::max(1, s.cutPasses) * upi - 1e-9));
                cut->setRoutMaxPassDepth(pass);
                cut->setCutMaxPassDepth(pass);
            }
        }
    }
    for (int face = 0; face < FaceCount; ++face) {
        CarvingNodeIterator it(roots[face], CarvingNodeIterator::GroupsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true))
            if (auto* group = dynamic_cast<CarvingVectorGroup*>(node))
                applyLaserSettingsTo(group);
    }
}

void Board::applyLaserSettingsTo(CarvingVectorGroup* group)
{
    // The test reads the group's own operation, so a group that has none itself is left as it is.
    if (!group || !group->vectorGroupData || group->laserSettings.op == LaserSettings::None)
        return;
    CarvingVectorGroupData* data = group->vectorGroupData;
    // One set of settings yields two tools: its operation is replaced by Raster for the pocket and
    // then by Etch for the group's bit, whatever it was before.
    LaserSettings s = group->effectiveLaserSettings();
    s.op = LaserSettings::Raster;
    data->setPocketBit(laserBitFor(s));
    s.op = LaserSettings::Etch;
    data->setBit(laserBitFor(s));
    data->setLaserWorked(true);
}

// Tells whether a visible carving still needs a tool other than the laser, and stops at the first
// one found. laserXShift and laserYShift rest on it, so each of those calls walks the carvings
// anew.
bool Board::hasNonLaserWork() const
{
    for (int face = 0; face < FaceCount; ++face) {
        CarvingNodeIterator it(roots[face], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            const auto* c = static_cast<const Carving*>(node);
            if (c->hidden)
                continue;
            const Cut* cut = c->currentCut ? c->currentCut : c->defaultCut;
            // The cut-out bit is tested before the carving's main bit: a laser-worked carving that
            // is cut out with an ordinary bit makes the job a mixed one.
            if (c->cutOut && cut && cut->cutBit && !isLaserTool(cut->cutBit))
                return true;
            if (c->usesLaserBit())
                continue;
            // With skipRaster set, plain reliefs and regions that are not cut out do not count as
            // work; other carvings without a laser bit still do.
            if (!skipRaster)
                return true;
            if ((plainRelief(c) || c->region) && !c->cutOut)
                continue;
            return true;
        }
    }
    return false;
}

double Board::laserXShift() const
{
    // The offset is the laser head's distance from the spindle, so a job worked by the laser alone
    // gets no shift.
    return hasNonLaserWork() ? laserHeadXOffset() : 0;
}

double Board::laserYShift() const
{
    return hasNonLaserWork() ? laserHeadYOffset() : 0;
}

// Gathers the laser settings below a group into one summary. The results build up through the
// recursion and are not reset here, so the caller clears *found and *differ before the first call.
// For children with settings A, A and B, *first stays A and *differ becomes true at B.
void Board::collectGroupLaserSettings(CarvingGroup* group, const LaserMaterial& material, LaserSettings* first,
                                      bool* found, bool* differ)
{
    if (!group || !first || !found || !differ)
        return;
    auto contribute = [&](const LaserSettings& s) {
        if (!*found) {
            *first = s;
            *found = true;
        } else if (!s.sameAs(*first)) {
            *differ = true;
        }
    };
    for (CarvingNode* child : std::as_const(group->children)) {
        if (child->type == CarvingNode::GroupNodeType) {
            // A group with its own operation counts once with its effective settings and its
            // children are not visited; a group without one is searched in turn.
            if (child->laserSettings.op == LaserSettings::None)
                collectGroupLaserSettings(static_cast<CarvingGroup*>(child), material, first, found, differ);
            else
                contribute(child->effectiveLaserSettings());
            continue;
        }
        const int op = static_cast<Carving*>(child)->laserOp();
        if (op == LaserSettings::None)
            continue;
        const LaserSettings s = child->effectiveLaserSettings();
        // The same fallback as in applyLaserSettings, so the summary shows the values that the
        // carving's tool is made from.
        contribute(s.op != LaserSettings::None ? s : LaserSettings::fromMaterial(material, LaserSettings::Op(op)));
    }
}

