// The vertex record: bytes worked out by hand, a round trip of every optional
// field, small records of each older version, and the reader's refusals.
#include "VertexFixture.h"

#include "constraints/CenterPt.h"

#include "core/Fio.h"

#include "support/LogCapture.h"

#include <QBuffer>

namespace vertexrecordtest {

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray u16(int v)
{
    QByteArray b;
    b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
    return b;
}

// The high half comes first, so i32(0x1803) gives 00 00 18 03.
QByteArray i32(int v)
{
    return u16((v >> 16) & 0xFFFF) + u16(v & 0xFFFF);
}

QByteArray u8(int v)
{
    return QByteArray(1, char(v));
}

// A length: the current-form marker and the number as counted text.
QByteArray dim(const char* text)
{
    // The count is of bytes, without a terminator: dim("10") gives 7F FF 00 02 31 30.
    return hex("7F FF") + u16(int(qstrlen(text))) + QByteArray(text);
}

QByteArray vertexHead(int version, int tag)
{
    // A head followed by a body defines a vertex under its tag. A head alone, with a tag that was
    // read before, refers back to that vertex.
    return hex("38 E9") + u16(version) + i32(tag);
}

// The point has a head and tag of its own, and the byte after the tag is 1. Flag 2 in its flag
// word is the sticky bit, which version 4 reads as stored.
QByteArray pointRecord(int tag, int flags, const char* x, const char* y)
{
    return hex("22 E4 00 01") + i32(tag) + u8(1) + i32(flags) + dim(x) + dim(y);
}

QByteArray valueRecord(int tag, int flags, const char* value)
{
    return hex("22 E4 00 01") + i32(tag) + u8(0) + i32(flags) + hex("FF FF") + dim(value);
}

// A handle of version 7 and later: its variable, then its offset again.
QByteArray handleRecord(int tag, const char* x, const char* y)
{
    return pointRecord(tag, 0, x, y) + dim(x) + dim(y);
}

// The member order matters, as members are initialised in the order they are declared: buffer
// points at data and fio works on buffer. The bytes are copied into data, so a Reader may be built
// from a temporary.
struct Reader {
    explicit Reader(const QByteArray& bytes) : data(bytes), buffer(&data), fio(buffer, Fio::Read) {}
    QByteArray data;
    QBuffer buffer;
    Fio fio;
};

// written turns a figure into bytes, and readAll and refusal take bytes back through Vertex::load,
// the first expecting success and the second a null result with a reason. All three use EXPECT,
// because ASSERT cannot stand in a function that returns a value.
class VertexRecordTest : public VertexFixture {
protected:
    template <class Write> static QByteArray written(Write write)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        EXPECT_TRUE(write(&fio)) << fio.errorText.toStdString();
        fio.close();
        return bytes;
    }
    // Reads every vertex record of the bytes into a fresh carving, listing them.
    FakeCarving* readAll(const QByteArray& bytes, int records, FakeCarving* into = nullptr)
    {
        FakeCarving* c = into ? into : newCarving();
        // One Reader serves all the records, because tags run on through the stream and a later
        // record can refer to an earlier vertex.
        Reader r(bytes);
        for (int i = 0; i < records; ++i) {
            Vertex* v = Vertex::load(&r.fio, c);
            EXPECT_TRUE(v) << r.fio.errorText.toStdString();
            if (!v)
                break;
            c->list.append(v);
            v->inList = true;
        }
        EXPECT_TRUE(r.fio.errorText.isEmpty()) << r.fio.errorText.toStdString();
        return c;
    }
    QString refusal(const QByteArray& bytes, VertexCarving* carving)
    {
        Reader r(bytes);
        EXPECT_EQ(Vertex::load(&r.fio, carving), nullptr);
        return r.fio.errorText;
    }
};

TEST_F(VertexRecordTest, AnOutlinePointsBytes)
{
    FakeCarving* c = newCarving();
    Vertex* v = c->add(1, 2);
    // The vertex is saved twice: the second time only its head with the known tag comes out, which
    // is the last eight bytes expected below.
    const QByteArray bytes = written([&](Fio* f) { return v->save(f) && v->save(f); });
    // The shape of handleRecord for a zero offset, with %1 standing for the tag. The offset comes
    // twice, once in the point record and once after it.
    const QByteArray zeroHandle = "22 E4 00 01 %1 01 00 00 00 00  7F FF 00 01 30  7F FF 00 01 30"
                                  "  7F FF 00 01 30  7F FF 00 01 30";
    // Tags count up in the order of writing: 0 for the vertex, 1 for its own point, 2 and 3 for
    // the previous and next handle.
    const QByteArray expected =
        hex("38 E9 00 09  00 00 00 00"       // head, tag 0
            "  01  00 00 00 03  00 00 00 00" // outline point; x and y motion; no flags
            "  22 E4 00 01  00 00 00 01  01  00 00 00 02  7F FF 00 01 31  7F FF 00 01 32" // sticky point (1,
                                                                                          // 2)
            "  01 01 00") + // line, default join, reserved
        hex(QByteArray(zeroHandle).replace("%1", "00 00 00 02")) +
        hex(QByteArray(zeroHandle).replace("%1", "00 00 00 03")) + hex("38 E9 00 09  00 00 00 00");
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST_F(VertexRecordTest, AMidpointRefersToItsEndsByTag)
{
    FakeCarving* c = newCarving();
    Vertex* a = c->add(0, 0);
    Vertex* b = c->add(10, 0);
    Vertex* m = c->add(5, 0, Vertex::MidPoint);
    m->prevLink = a;
    m->nextLink = b;
    const QByteArray bytes = written([&](Fio* f) { return a->save(f) && b->save(f) && m->save(f); });
    // a takes tags 0 to 3 and b 4 to 7, so m's links are tags 0 and 4.
    EXPECT_TRUE(bytes.endsWith(hex("38 E9 00 09 00 00 00 00  38 E9 00 09 00 00 00 04")));
    FakeCarving* read = readAll(bytes, 3);
    ASSERT_EQ(read->list.size(), 3);
    EXPECT_EQ(read->list[2]->vertexType, Vertex::MidPoint);
    EXPECT_EQ(read->list[2]->prevLink, read->list[0]);
    EXPECT_EQ(read->list[2]->nextLink, read->list[1]);
    EXPECT_FALSE(read->list[2]->isSticky());
    EXPECT_TRUE(read->list[0]->isSticky());
}

TEST_F(VertexRecordTest, RoundTripOfEveryOptionalField)
{
    FakeCarving* c = newCarving();
    Vertex* a = c->add(10, 20, Vertex::OutlinePoint, Vertex::SineForm);
    a->amplitudeVar = val(3);
    a->wavelengthVar = val(40, true);
    a->distance = 250;
    a->cut = c->makeCut();
    a->keepAspect = true;
    a->allowY = false;
    a->cornerStyle = 2;
    a->flags = 0x40;
    a->horizBasePt = new ConsPoint(7, 8);
    a->vertBasePt = new ConsPoint(9, 10);
    Vertex* s = c->add(30, 0, Vertex::OutlinePoint, Vertex::ArcForm);
    Vertex* n = c->add(40, 10);
    s->join = Vertex::TangentJoin;
    ASSERT_TRUE(s->reverseArc(true));
    // The centre lies 10 units from s at (30, 0), which is where the radius of 10 checked below
    // comes from.
    ASSERT_TRUE(s->setCenter(30, -10, true, nullptr));
    // This arc gets a centre and loses it again before saving; the record must then look like that
    // of an arc that never had one.
    Vertex* released = c->add(50, 10, Vertex::OutlinePoint, Vertex::ArcForm);
    c->add(60, 20);
    ASSERT_TRUE(released->setCenter(50, 20, true, nullptr));
    ASSERT_TRUE(released->clrCenter(true));
    (void)n;
    a->prevHandle->set(1.5, -2, nullptr);
    a->nextHandle->set(3, 4, nullptr);

    const QByteArray bytes = written([&](Fio* f) {
        for (Vertex* v : c->list)
            if (!v->save(f))
                return false;
        return true;
    });
    Constraint::clearAll();
    FakeCarving* r = readAll(bytes, c->list.size());
    ASSERT_EQ(r->list.size(), c->list.size());
    Vertex* ra = r->list[0];
    EXPECT_EQ(ra->ConsPoint::x, 10);
    EXPECT_EQ(ra->form, Vertex::SineForm);
    ASSERT_TRUE(ra->amplitudeVar && ra->wavelengthVar);
    EXPECT_EQ(ra->amplitudeVar->value, 3);
    EXPECT_TRUE(ra->wavelengthVar->isReadOnly());
    EXPECT_EQ(ra->distance, 250);
    EXPECT_EQ(FakeCarving::cutToken(ra->cut), 100);
    EXPECT_TRUE(ra->keepAspect);
    EXPECT_FALSE(ra->allowY);
    EXPECT_EQ(ra->cornerStyle, 2);
    EXPECT_EQ(ra->flags, 0x40);
    EXPECT_DOUBLE_EQ(ra->prevHandle->x, 1.5);
    EXPECT_DOUBLE_EQ(ra->nextHandle->y, 4);
    ASSERT_TRUE(ra->horizBasePt && ra->vertBasePt);
    EXPECT_EQ(ra->vertBasePt->y, 10);
    // What the vertex owns is no longer free-standing.
    EXPECT_FALSE(ConsVar::globals().contains(ra->prevHandle));
    EXPECT_FALSE(ConsVar::globals().contains(ra->horizBasePt));

    Vertex* rs = r->list[1];
    EXPECT_TRUE(rs->isArcReversed());
    EXPECT_EQ(rs->join, Vertex::TangentJoin);
    ASSERT_TRUE(rs->centerPt);
    EXPECT_TRUE(rs->centerPt->fixed);
    EXPECT_EQ(rs->centerPt->ConsPoint::y, -10);
    EXPECT_EQ(rs->centerPt->radius.value, 10);
    EXPECT_EQ(rs->centerPt->inTangent.value, 90);
    EXPECT_EQ(rs->centerPt->outTangent.value, s->centerPt->outTangent.value);
    EXPECT_EQ(r->list[3]->centerPt, nullptr) << "a released centre is not written";

    // Written again, the read figure gives the same bytes.
    const QByteArray again = written([&](Fio* f) {
        for (Vertex* v : r->list)
            if (!v->save(f))
                return false;
        return true;
    });
    EXPECT_EQ(again.toHex(' '), bytes.toHex(' '));
}

TEST_F(VertexRecordTest, VersionOneAndTwo)
{
    // Version 1: integer position, form 4 read as a line, a distance.
    FakeCarving* c = readAll(
        vertexHead(1, 0) + u8(1) + i32(0x0B) + i32(0) + i32(5) + i32(6) + hex("04 01 00") + i32(7), 1);
    // The flag word 0x0B is 1 and 2 for motion in x and y plus 8, which announces the trailing
    // distance. The position is two plain integers, so there is no point record to hold a sticky
    // flag, and the vertex is sticky as an outline point.
    Vertex* v = c->list[0];
    EXPECT_EQ(v->ConsPoint::x, 5);
    EXPECT_EQ(v->ConsPoint::y, 6);
    EXPECT_EQ(v->form, Vertex::LineForm);
    EXPECT_EQ(v->distance, 7);
    EXPECT_TRUE(v->allowX && v->allowY && !v->keepAspect);
    EXPECT_TRUE(v->isSticky());

    // Version 1 sine values are plain numbers that are dropped.
    c = readAll(vertexHead(1, 0) + u8(1) + i32(0xC0) + i32(0) + i32(5) + i32(6) + hex("02 01 00") + i32(9) +
                    i32(80),
                1);
    EXPECT_EQ(c->list[0]->form, Vertex::SineForm);
    // 0xC0 is 0x40 plus 0x80, one bit for each sine value that follows; neither variable is made
    // from them.
    EXPECT_EQ(c->list[0]->amplitudeVar, nullptr);

    // Version 2: lengths, a stored type 7 read as a construction point, and a
    // centre given by its position.
    c = readAll(vertexHead(2, 0) + u8(7) + i32(0x1000) + i32(0) + dim("3") + dim("4") + hex("05 01 00") +
                    dim("10") + dim("20"),
                1);
    v = c->list[0];
    EXPECT_EQ(v->vertexType, Vertex::ConstructionPoint);
    EXPECT_FALSE(v->isSticky());
    EXPECT_EQ(v->ConsPoint::y, 4);
    // The flag 0x1000 announces a centre, here only as two lengths, and a centre read this way
    // counts as fixed.
    ASSERT_TRUE(v->centerPt);
    EXPECT_TRUE(v->centerPt->fixed);
    EXPECT_EQ(v->centerPt->ConsPoint::x, 10);
    EXPECT_EQ(v->centerPt->ConsPoint::y, 20);
}

TEST_F(VertexRecordTest, VersionThreeCentreWithItsValues)
{
    const QByteArray bytes = vertexHead(3, 0) + u8(1) + i32(0x1803) + i32(2) + pointRecord(1, 0, "1", "2") +
                             hex("05 01 00") + i32(2) + pointRecord(2, 0, "5", "6") + valueRecord(3, 0, "7") +
                             valueRecord(4, 1, "270") + valueRecord(5, 1, "90");
    FakeCarving* c = readAll(bytes, 1);
    // Its point record carries flag 0, and still the vertex is sticky: in version 3 that follows
    // from its being an outline point, and the stored flag does not decide.
    Vertex* v = c->list[0];
    EXPECT_TRUE(v->isSticky()) << "an outline point of version 3";
    EXPECT_TRUE(v->isArcReversed());
    ASSERT_TRUE(v->centerPt);
    Vertex::CenterPt* centre = v->centerPt;
    EXPECT_TRUE(centre->fixed);
    EXPECT_TRUE(centre->isSticky());
    EXPECT_EQ(centre->ConsPoint::x, 5);
    EXPECT_EQ(centre->radius.value, 7);
    EXPECT_EQ(centre->inTangent.value, 270);
    EXPECT_EQ(centre->outTangent.value, 90);
    // The radius is a member of the centre and not a variable on its own, so it must not be left
    // among the free-standing ones.
    EXPECT_FALSE(ConsVar::globals().contains(&centre->radius));
}

TEST_F(VertexRecordTest, VersionsFourToSix)
{
    // Version 4: a midpoint and its ends, stickiness as stored.
    const QByteArray ends = vertexHead(4, 0) + u8(1) + i32(0) + i32(0) + pointRecord(1, 2, "0", "0") +
                            hex("01 01 00") + vertexHead(4, 2) + u8(1) + i32(0) + i32(0) +
                            pointRecord(3, 2, "10", "0") + hex("01 01 00");
    FakeCarving* c =
        readAll(ends + vertexHead(4, 4) + u8(2) + i32(0x300) + i32(0) + pointRecord(5, 0, "5", "0") +
                    hex("01 01 00") + vertexHead(4, 0) + vertexHead(4, 2),
                3);
    // A version 4 vertex takes two tags, one for itself and one for its point, so the ends have
    // tags 0 and 2. The midpoint's flags 0x300 announce the two references that close its record.
    EXPECT_EQ(c->list[2]->prevLink, c->list[0]);
    EXPECT_EQ(c->list[2]->nextLink, c->list[1]);
    EXPECT_FALSE(c->list[2]->isSticky());
    EXPECT_TRUE(c->list[0]->isSticky());
    EXPECT_FALSE(c->list[0]->allowX);

    // Version 5: keep aspect and a corner style.
    c = readAll(vertexHead(5, 0) + u8(1) + i32(0x10007) + i32(0) + pointRecord(1, 2, "0", "0") +
                    hex("01 01 00") + u8(3),
                1);
    // 0x10007 is 1 + 2 for motion, 4 for the kept aspect, and 0x10000 for the corner style byte
    // that follows.
    EXPECT_TRUE(c->list[0]->keepAspect);
    EXPECT_EQ(c->list[0]->cornerStyle, 3);

    // Version 6: a Bezier's two handles as four lengths.
    c = readAll(vertexHead(6, 0) + u8(1) + i32(3) + i32(0) + pointRecord(1, 2, "0", "0") + hex("06 01 00") +
                    dim("1") + dim("2") + dim("3") + dim("4"),
                1);
    Vertex* v = c->list[0];
    // The four lengths come as previous x and y, then next x and y, without records or tags of
    // their own.
    EXPECT_EQ(v->prevHandle->x, 1);
    EXPECT_EQ(v->prevHandle->y, 2);
    EXPECT_EQ(v->nextHandle->x, 3);
    EXPECT_EQ(v->nextHandle->y, 4);
    // A line of version 6 has no handle data.
    c = readAll(vertexHead(6, 0) + u8(1) + i32(3) + i32(0) + pointRecord(1, 2, "0", "0") + hex("01 01 00"),
                1);
    EXPECT_EQ(c->list[0]->nextHandle->x, 0);
}

TEST_F(VertexRecordTest, ArcsOfCarvingsFlippedInOneAxisBeforeVersionEight)
{
    struct Case {
        int version;
        bool hflip, vflip;
        bool reversed;
    };
    // A mirroring in one axis turns an arc round, and a second one turns it back, so before
    // version 8 only a carving with exactly one flip gets its stored arcs reversed. From version 8
    // the record is taken as it stands.
    const Case cases[] = {{7, true, false, true},   {7, false, true, true},  {7, true, true, false},
                          {7, false, false, false}, {8, true, false, false}, {9, false, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.version << k.hflip << k.vflip);
        FakeCarving* c = newCarving();
        c->hflip = k.hflip;
        c->vflip = k.vflip;
        readAll(vertexHead(k.version, 0) + u8(1) + i32(3) + i32(0) + pointRecord(1, 2, "0", "0") +
                    hex("05 01 00") + handleRecord(2, "0", "0") + handleRecord(3, "0", "0"),
                1, c);
        EXPECT_EQ(c->list[0]->isArcReversed(), k.reversed);
    }
}

TEST_F(VertexRecordTest, OldBasePointLayoutMarksAStaleBase)
{
    // Flag 0x2000 announces the base point; in version 8 it is followed by two values, with tags 5
    // and 6.
    const QByteArray prefix = vertexHead(8, 0) + u8(1) + i32(0x2003) + i32(0) + pointRecord(1, 2, "0", "0") +
                              hex("01 01 00") + handleRecord(2, "0", "0") + handleRecord(3, "0", "0") +
                              pointRecord(4, 0, "100", "0");
    // The first of the two values decides: -5 marks the base point stale, 5 does not. A stale
    // point is still read, with its x of 100.
    FakeCarving* c = readAll(prefix + valueRecord(5, 0, "-5") + valueRecord(6, 0, "0"), 1);
    EXPECT_TRUE(c->list[0]->staleHorizBasePt);
    ASSERT_TRUE(c->list[0]->horizBasePt);
    EXPECT_EQ(c->list[0]->horizBasePt->x, 100);
    c = readAll(prefix + valueRecord(5, 0, "5") + valueRecord(6, 0, "0"), 1);
    EXPECT_FALSE(c->list[0]->staleHorizBasePt);
}

TEST_F(VertexRecordTest, Refusals)
{
    FakeCarving* c = newCarving();
    // Everything of a plain outline point but the head, so that the cases below can put other
    // versions before it.
    const QByteArray body = u8(1) + i32(3) + i32(0) + pointRecord(1, 2, "0", "0") + hex("01 01 00") +
                            handleRecord(2, "0", "0") + handleRecord(3, "0", "0");
    EXPECT_EQ(refusal(vertexHead(10, 0) + body, c), QString::fromLatin1(Fio::newerVersionText()));
    EXPECT_EQ(refusal(vertexHead(9, 0) + body, nullptr), QStringLiteral("internal error: missing vertex"));
    // 0x13 is the usual 3 plus 0x10, the bit that stands for zone data.
    EXPECT_EQ(refusal(vertexHead(9, 0) + u8(1) + i32(0x13) + i32(0) + pointRecord(1, 2, "0", "0") +
                          hex("01 01 00") + handleRecord(2, "0", "0") + handleRecord(3, "0", "0"),
                      c),
              QStringLiteral("Zone data no longer supported"));
    EXPECT_EQ(refusal(hex("38 EA 00 09 00 00 00 00"), c),
              QStringLiteral("Corrupted or not a recognized format."));
    // The centre's radius given as the vertex's own point.
    EXPECT_FALSE(refusal(vertexHead(9, 0) + u8(1) + i32(0x1003) + i32(0) + pointRecord(1, 2, "0", "0") +
                             hex("05 01 00") + handleRecord(2, "0", "0") + handleRecord(3, "0", "0") +
                             pointRecord(4, 0, "5", "5") + hex("22 E4 00 01 00 00 00 01"),
                         c)
                     .isEmpty());
    // Truncated anywhere: a clean failure, and nothing left behind.
    const QByteArray full = vertexHead(9, 0) + body;
    // The full record is 109 bytes long, so the cuts run from 0 to 108; the whole one is left out
    // because it would load. Each cut must give an error and leave the number of live variables
    // where it was, so load has to free whatever it had built.
    for (int cut = 0; cut < full.size(); ++cut) {
        const size_t live = ConsVar::liveVars().size();
        Reader r(full.left(cut));
        EXPECT_EQ(Vertex::load(&r.fio, c), nullptr) << cut;
        EXPECT_FALSE(r.fio.errorText.isEmpty()) << cut;
        EXPECT_EQ(ConsVar::liveVars().size(), live) << cut;
    }
}

TEST_F(VertexRecordTest, KindsOutsideTheEnumerationsAreRefusedInEveryVersion)
{
    // A record of the version with the given type, form and join bytes and no
    // optional fields; its own point (and handles) take tags 1 to 3.
    const auto record = [](int version, int type, int form, int join) {
        QByteArray r = vertexHead(version, 0) + u8(type) + i32(0) + i32(0);
        if (version == 1)
            r += i32(5) + i32(6);
        else if (version == 2)
            r += dim("5") + dim("6");
        else
            r += pointRecord(1, 2, "5", "6");
        r += u8(form) + u8(join) + u8(0);
        // From version 7 the two handles are stored whatever the form. No case below uses form 6,
        // which in version 6 would need four lengths that this record does not hold.
        if (version >= 7)
            r += handleRecord(2, "0", "0") + handleRecord(3, "0", "0");
        return r;
    };
    struct Case {
        int type, form, join;
        bool accepted;
    };
    // The kinds run from 1 to 5 for the type, 1 to 7 for the form and 1 to 3 for the join, with 7
    // as an extra older type. The refused rows take 0, the first number past each range, 8 as a
    // type, and 255. Thirteen rows in nine versions make 117 records.
    const Case cases[] = {
        {1, 1, 1, true},    {5, 7, 3, true},    {7, 4, 2, true}, // 7 and 4 are older codes
        {0, 1, 1, false},   {6, 1, 1, false},   {8, 1, 1, false}, {255, 1, 1, false},
        {1, 0, 1, false},   {1, 8, 1, false},   {1, 255, 1, false},
        {1, 1, 0, false},   {1, 1, 4, false},   {1, 1, 255, false},
    };
    FakeCarving* c = newCarving();
    for (int version = 1; version <= 9; ++version) {
        for (const Case& k : cases) {
            const QString label = QStringLiteral("version %1 type %2 form %3 join %4")
                                      .arg(version)
                                      .arg(k.type)
                                      .arg(k.form)
                                      .arg(k.join);
            const size_t live = ConsVar::liveVars().size();
            // The record, then a reference to its tag.
            Reader r(record(version, k.type, k.form, k.join) + vertexHead(version, 0));
            Vertex* v = Vertex::load(&r.fio, c);
            if (k.accepted) {
                ASSERT_TRUE(v) << qPrintable(label) << ": " << qPrintable(r.fio.errorText);
                // The reference that follows must give the same pointer, which shows that the
                // vertex was entered under its tag.
                EXPECT_EQ(Vertex::load(&r.fio, c), v) << qPrintable(label);
                // The vertex was never listed in c, so it is deleted here, before the next row
                // counts the live variables.
                delete v;
                continue;
            }
            EXPECT_EQ(v, nullptr) << qPrintable(label);
            EXPECT_EQ(r.fio.errorText, QStringLiteral("Corrupted or not a recognized format."))
                << qPrintable(label);
            EXPECT_EQ(ConsVar::liveVars().size(), live) << qPrintable(label);
            EXPECT_EQ(Vertex::load(&r.fio, c), nullptr) << qPrintable(label) << ": nothing under its tag";
        }
    }

    // The smallest record that showed it: version 1, type byte 8.
    Reader r(hex("38e9 0001 00000000 08 00000000 00000000 00000000 00000000 01 00 00"));
    EXPECT_EQ(Vertex::load(&r.fio, c), nullptr);
    EXPECT_EQ(r.fio.errorText, QStringLiteral("Corrupted or not a recognized format."));
}

TEST_F(VertexRecordTest, LoadTraceShowsWhereEachRecordStarts)
{
    FakeCarving* c = newCarving();
    Vertex* a = c->add(1, 2);
    Vertex* b = c->add(3, 4);
    const QByteArray bytes = written([&](Fio* f) { return a->save(f) && b->save(f); });
    qputenv("HB_LOAD_TRACE", "1");
    LogCapture log;
    Reader r(bytes);
    c->list.append(Vertex::load(&r.fio, c));
    const long second = r.fio.tell();
    c->list.append(Vertex::load(&r.fio, c));
    // The variable is cleared before the checks, so tracing does not stay on for the tests that
    // follow.
    qunsetenv("HB_LOAD_TRACE");
    EXPECT_TRUE(log.contains(QStringLiteral("LOADTRACE: Vertex::load enter at 0")));
    EXPECT_TRUE(log.contains(QStringLiteral("LOADTRACE: Vertex::load enter at %1").arg(second)));
}

TEST_F(VertexRecordTest, AHandleBelongingToAnotherVertexIsRefused)
{
    FakeCarving* c = newCarving();
    const QByteArray first = vertexHead(9, 0) + u8(1) + i32(3) + i32(0) + pointRecord(1, 2, "0", "0") +
                             hex("01 01 00") + handleRecord(2, "0", "0") + handleRecord(3, "0", "0");
    // In place of a record for its previous handle, the second vertex refers to tag 2, which is
    // the previous handle of the first. Sharing it would give one handle two owners.
    const QByteArray second = vertexHead(9, 4) + u8(1) + i32(3) + i32(0) + pointRecord(5, 2, "0", "0") +
                              hex("01 01 00") + hex("22 E4 00 01 00 00 00 02") + dim("0") + dim("0") +
                              handleRecord(6, "0", "0");
    Reader r(first + second);
    Vertex* v = Vertex::load(&r.fio, c);
    ASSERT_TRUE(v);
    c->list.append(v);
    EXPECT_EQ(Vertex::load(&r.fio, c), nullptr);
    EXPECT_EQ(r.fio.errorText, QStringLiteral("Corrupted or not a recognized format."));
}

} // namespace

} // namespace vertexrecordtest
