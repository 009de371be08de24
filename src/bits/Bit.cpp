// One tool of the carving machine: identity, kinds, life cycle and the small
// operations on it. The footprint table, the feed schedule and the project
// record live in their own source files.
#include "bits/Bit.h"

#include "bits/BitManager.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtDebug>

#include <cstring>
#include <random>

namespace {

// Manages the life of Bit objects and answers questions about them: type, neck, id, boards and
// icon. Every constructor enters the new object in one process-wide list and the destructor takes
// it out, so temporaries and necks appear there too, and the search for an equal bit walks that
// list. Copying carries over the description and the custom shape, while the footprint, neck and
// working schedule stay behind. The low ten bits of an id name a stock base; new ids keep them, so
// a derived bit still resolves to its base's shape.
QList<Bit*>& liveBits()
{
    static QList<Bit*> list;
    return list;
}

// Empty until setBoardPathSource is called, so readers must test it before calling it.
std::function<QString(const Board*)>& boardPathSource()
{
    static std::function<QString(const Board*)> source;
    return source;
}

// The legacy shape of each stock base 0 to 24.
const Bit::BitType stockTable[Bit::StockTableSize] = {
    Bit::Custom,
    Bit::BallnoseType,
    Bit::BallnoseType,
    Bit::BallnoseType,
    Bit::BallnoseType,
    Bit::BallnoseType,
    Bit::BallnoseType,
    Bit::Straight,
    Bit::Straight,
    Bit::VGroove,
    Bit::VGroove,
    Bit::Custom,
    Bit::Straight,
    Bit::ClassicalOgeeType,
    Bit::ClassicalOgeeType,
    Bit::RomanOgeeType,
    Bit::RomanOgeeType,
    Bit::RoundoverType,
    Bit::RoundoverType,
    Bit::BallnoseType,
    Bit::BallnoseType,
    Bit::Straight,
    Bit::Custom,
    Bit::Straight,
    Bit::KeyholeType,
};

// Indexed by the icon number kept in the persistent description, so changing the order would
// change the picture of bits already stored.
const char* const iconTable[Bit::IconCount] = {
    ":/Delete",
    ":/1-16 ballnose",
    ":/1-16 endmill",
    ":/1-16 long ballnose",
    ":/1-2 bull nose",
    ":/1-2 classical ogee",
    ":/1-2 roundover",
    ":/1-2 straight",
    ":/1-32 ballnose",
    ":/1-4 bull nose",
    ":/1-4 roundover",
    ":/1-8 ballnose",
    ":/1-8 endmill",
    ":/1-8 long ballnose",
    ":/1-8 roman ogee",
    ":/3-16 ballnose",
    ":/3-16 endmill",
    ":/3-16 roman ogee",
    ":/3-8 classical ogee",
    ":/3-8 straight",
    ":/60 vbit",
    ":/90 vbit",
    ":/keyhole",
};

} // namespace

Bit::Bit()
{
    description.name = QStringLiteral("Unnamed");
    editable = true;
    liveBits().append(this);
}

Bit::Bit(const QString& name, BitType type, float diameter, int angle, float fillet)
{
    description.name = name.simplified();
    _type = type;
    description.diameter = diameter;
    description.angle = qint16(angle);
    description.fillet = fillet;
    liveBits().append(this);
}

// The copy has the same id and board list as its source, but is a list entry of its own.
Bit::Bit(const Bit& other)
{
    copyFrom(other);
    liveBits().append(this);
}

Bit& Bit::operator=(const Bit& other)
{
    if (this == &other)
        return *this;
    // Must come before the copy: copyFrom leaves customData alone when the source has none, so the
    // old shape would survive. The self test above keeps this from wiping the source.
    releaseOwned();
    copyFrom(other);
    return *this;
}

Bit::~Bit()
{
    magic = 0;
    qDebug("Bit::~Bit \"%s\"", description.name.toLatin1().constData());
    liveBits().removeAll(this);
    releaseOwned();
}

// The neck is moved out first because the assignment releases it, and pointers handed out by
// neck() must stay valid.
void Bit::reload(const Bit& fresh)
{
    if (this == &fresh)
        return;
    std::unique_ptr<Bit> keptNeck = std::move(neckBit);
    const QList<Board*> keptBoards = boards;
    const bool wasUsed = used;
    *this = fresh;
    boards = keptBoards;
    used = wasUsed || fresh.used;
    if (keptNeck) {
        // A temporary bit carries the new neck values, half the diameter: 0.25 gives 0.125. Its
        // hidden flag is false and gets copied, so the flag is set again afterwards.
        const Bit refitted(description.name + QStringLiteral("Neck"), Neck, description.diameter * 0.5f, 0,
                           0);
        keptNeck->reload(refitted);
        keptNeck->hidden = true;
        neckBit = std::move(keptNeck);
    }
}

void Bit::releaseOwned()
{
    customData.reset();
    footData.reset();
    neckBit.reset();
    workVel.reset();
    ringMin.clear();
}

// The footprint's scales and size are copied without its table, so hasFootprint() goes by the
// pointer and not by these numbers.
void Bit::copyFrom(const Bit& other)
{
    boards = other.boards;
    hidden = other.hidden;
    editable = other.editable;
    used = other.used;
    projectBit = other.projectBit;
    _type = other._type;
    customScale = other.customScale;
    customHalfSize = other.customHalfSize;
    footScale = other.footScale;
    footHalfSize = other.footHalfSize;
    footDepthScale = other.footDepthScale;
    description = other.description;
    cleanOverrideVel = other.cleanOverrideVel;
    relativeOrigin = other.relativeOrigin;
    cleanOverride = other.cleanOverride;
    carveType = other.carveType;
    if (other.customData && other.customHalfSize > 0) {
        // The grid has a centre cell and customHalfSize cells on either side: 3 gives a side of 7
        // and 49 values.
        const qsizetype side = 2 * qsizetype(other.customHalfSize) + 1;
        customData.reset(new float[side * side]);
        std::memcpy(customData.get(), other.customData.get(), sizeof(float) * side * side);
    }
}

Bit::BitType Bit::resolvedType() const
{
    if (_type != Custom)
        return _type;
    // An id whose low bits are 9 resolves to VGroove; one with 30 lies past the table and stays
    // Custom.
    const int base = description.id & 0x3FF;
    return base < StockTableSize ? stockTable[base] : Custom;
}

// Storing the result matters to neck() and match(), which read the stored type directly.
Bit::BitType Bit::type()
{
    _type = resolvedType();
    return _type;
}

bool Bit::isArchetype(Archetype archetype) const
{
    switch (archetype) {
    case Carve:
        for (const CarveData& c : description.carve)
            if (c.vel.vel0 != 0)
                return true;
        return false;
    case Vector: return description.vectorVel.vel0 != 0;
    }
    return false;
}

// Made on first request and owned by this bit; null for stored types Straight and VGroove.
// Assigning to the bit destroys it, reload keeps it.
Bit* Bit::neck()
{
    if (neckBit)
        return neckBit.get();
    if (_type == Straight || _type == VGroove)
        return nullptr;
    neckBit.reset(
        new Bit(description.name + QStringLiteral("Neck"), Neck, description.diameter * 0.5f, 0, 0));
    neckBit->hidden = true;
    return neckBit.get();
}

void Bit::genId(bool user)
{
    std::mt19937 gen(quint32(quint64(QDateTime::currentMSecsSinceEpoch()) % 4294967295ULL));
    BitManager* manager = BitManager::getInstance();
    for (;;) {
        const qint32 drawn = qint32(quint32(gen()));
        // Read as signed, half of all draws are negative and fit neither range; about one draw in
        // four is accepted.
        const bool accepted = user ? drawn >= UserIdBase : (drawn >= StockIdLimit && drawn < UserIdBase);
        if (!accepted)
            continue;
        // Replaces the low ten bits with those of the present id: draw 0x40001234 with base 9
        // gives 0x40001009. Both range limits are multiples of 1024, so the result stays in its
        // range.
        const qint32 candidate = qint32((quint32(drawn) & ~0x3FFu) | (quint32(description.id) & 0x3FFu));
        if (manager->getBit(quint32(candidate)))
            continue;
        description.id = candidate;
        break;
    }
    projectBit = false;
    qDebug("Bit::genId(): New id is 0x%08x", quint32(description.id));
}

void Bit::setBoard(Board* board)
{
    if (board && !boards.contains(board))
        boards.append(board);
}

void Bit::clrBoard(Board* board)
{
    boards.removeAll(board);
}

// A null board asks whether the bit is used by any board at all.
bool Bit::inBoard(Board* board) const
{
    return board ? boards.contains(board) : !boards.isEmpty();
}

void Bit::setBoardPathSource(std::function<QString(const Board*)> source)
{
    boardPathSource() = std::move(source);
}

// One line per board, cut at the first dot of the file name; a board without a path still takes an
// empty line.
QString Bit::boardNames() const
{
    QStringList names;
    const auto& source = boardPathSource();
    for (const Board* board : boards)
        names.append(QFileInfo(source ? source(board) : QString()).baseName());
    return names.join(QLatin1Char('\n'));
}

const QList<Bit*>& Bit::bits()
{
    return liveBits();
}

// Finds another live bit equal to this one, the earliest in the list, or returns this bit itself,
// never null. Custom bits are compared by scale, size and exact cell values, so one without custom
// data finds no match; other types go by name alone.
Bit* Bit::match()
{
    for (Bit* other : std::as_const(liveBits())) {
        if (other == this)
            continue;
        if (_type == Custom) {
            if (other->_type != _type || other->customScale != customScale ||
                other->customHalfSize != customHalfSize || !customData || !other->customData)
                continue;
            const qsizetype cells = (2 * qsizetype(customHalfSize) + 1) * (2 * qsizetype(customHalfSize) + 1);
            bool same = true;
            for (qsizetype i = 0; i < cells && same; ++i)
                same = customData[i] == other->customData[i];
            if (same)
                return other;
        } else if (other->description.name == description.name) {
            return other;
        }
    }
    return this;
}

// A number outside the table gives an empty path, which thumb() turns into an empty icon.
QString Bit::iconResource(int icon)
{
    return icon >= 0 && icon < IconCount ? QString::fromLatin1(iconTable[icon]) : QString();
}

QIcon Bit::thumb(int size, float sx, float sy) const
{
    QIcon icon;
    const QString file = iconResource(description.icon);
    if (!file.isEmpty())
        icon.addFile(file, QSize(int(size * sx), int(size * sy)), QIcon::Normal, QIcon::Off);
    return icon;
}
