// The constraint variable, constraint and constraint list records: byte
// layouts worked out by hand, round trips and the readers' failure texts.
#include "ConsFixture.h"

#include "constraints/AngleCons.h"
#include "constraints/DistanceCons.h"
#include "constraints/EqualCons.h"
#include "constraints/SpiralCons.h"

#include "core/Fio.h"

#include <QBuffer>

namespace constraintrecordtest {

namespace {

// Record tests save through an in-memory stream and compare the bytes, or feed bytes to a reader
// and check the objects or the error text. What ties the records together is the number a stream
// gives to each object it writes: a later mention is stored as that number alone, and the reader
// must resolve it to the same object.
class ConstraintRecordTest : public ConsFixture {
protected:
    // Runs one write callback on a new stream and returns what it produced. Numbering begins at 0
    // in each call, which is why the expected bytes can be spelled out. A failed write is reported
    // with the stream's error text, but the bytes so far are still returned.
    template <class Write> static QByteArray written(Write write)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Write);
        EXPECT_TRUE(write(&fio)) << fio.errorText.toStdString();
        fio.close();
        return bytes;
    }
};

// Spaces let the literals group bytes by field; they are dropped before decoding.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Reads bytes with a fresh stream; the stream stays open for the checks.
struct Reader {
    explicit Reader(const QByteArray& bytes) : data(bytes), buffer(&data), fio(buffer, Fio::Read) {}
    // The order of these three members matters: buffer works on data and fio works on buffer, so
    // they must be constructed in this order and destroyed in reverse.
    QByteArray data;
    QBuffer buffer;
    Fio fio;
};

TEST_F(ConstraintRecordTest, PointVariableBytes)
{
    // The coordinates are stored as text, so a fraction and a negative number are both tried.
    ConsPoint* p = pt(1.5, -2);
    p->sticky = true;
    const QByteArray bytes = written([&](Fio* f) { return p->save(f); });
    EXPECT_EQ(bytes.toHex(' '), hex("22 E4 00 01  00 00 00 00  01  00 00 00 02"
                                    "  7F FF 00 03 31 2E 35  7F FF 00 02 2D 32")
                                    .toHex(' '));
}

TEST_F(ConstraintRecordTest, ValueVariableBytesAndSecondWrite)
{
    ConsValue* v = val(3, true);
    v->name = QStringLiteral("w");
    ConsValue* unnamed = val(0.25);
    // Writing v a second time adds just the header and its number 0, while unnamed in between took
    // number 1. This is how a value used by several constraints stays one value after loading.
    const QByteArray bytes = written([&](Fio* f) { return v->save(f) && unnamed->save(f) && v->save(f); });
    EXPECT_EQ(bytes.toHex(' '),
              hex("22 E4 00 01  00 00 00 00  00  00 00 00 01  00 01 77  7F FF 00 01 33"
                  "  22 E4 00 01  00 00 00 01  00  00 00 00 00  FF FF  7F FF 00 04 30 2E 32 35"
                  "  22 E4 00 01  00 00 00 00")
                  .toHex(' '));
}

TEST_F(ConstraintRecordTest, VariableReadMakesOrFillsVariables)
{
    ConsPoint* p = pt(7, 8, true);
    p->sticky = true;
    const QByteArray bytes = written([&](Fio* f) { return p->save(f) && p->save(f); });
    {
        Reader r(bytes);
        // With no object to fill, load makes a new free-standing point, which the fixture removes
        // later.
        ConsPoint* made = ConsPoint::load(&r.fio, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, p);
        EXPECT_EQ(made->x, 7);
        EXPECT_EQ(made->y, 8);
        EXPECT_TRUE(made->readOnly);
        EXPECT_TRUE(made->sticky);
        EXPECT_EQ(made->lockX, 0); // the locks wait for the next reset
        EXPECT_TRUE(ConsVar::globals().contains(made));
        EXPECT_EQ(ConsPoint::load(&r.fio, nullptr), made); // the second record is the tag only
    }
    {
        // A second reader starts with no numbers assigned, so the same bytes can now be read into
        // a point supplied by the caller.
        ConsPoint into(0, 0);
        Reader r(bytes);
        EXPECT_EQ(ConsPoint::load(&r.fio, &into), &into);
        EXPECT_EQ(into.x, 7);
        ConsPoint other(0, 0);
        // Number 0 already stands for into. Asking for it in a different object must fail, because
        // one record cannot be two variables.
        EXPECT_EQ(ConsPoint::load(&r.fio, &other), nullptr);
        EXPECT_EQ(r.fio.errorText, QStringLiteral("internal error: constraint variable load failed"));
    }
}

TEST_F(ConstraintRecordTest, VariableReadFailures)
{
    struct Case {
        const char* bytes;
        // Whether load is handed an existing ConsValue to fill. The first case needs it: its
        // record is a point, and the mismatch shows up only against a given variable.
        bool intoValue;
        const char* error;
    };
    // In order: a point record read into a value, the unknown type 7, a header that differs in its
    // second byte (E5 for E4), and version 2 where the records above carry 1.
    const Case cases[] = {
        {"22 E4 00 01 00 00 00 00 01 00 00 00 00 7F FF 00 01 31 7F FF 00 01 32", true,
         "internal error: constraint variable type mismatch"},
        {"22 E4 00 01 00 00 00 00 07 00 00 00 00", false, "internal error: bad constraint variable type"},
        {"22 E5 00 01 00 00 00 00", false, "Corrupted or not a recognized format."},
        {"22 E4 00 02 00 00 00 00", false,
         "File was written by a newer version of this software.\nSelect 'Check For Updates' from the Help "
         "menu to "
         "upgrade."},
    };
    for (const Case& c : cases) {
        ConsValue into(0);
        Reader r(hex(c.bytes));
        EXPECT_EQ(ConsVar::load(&r.fio, c.intoValue ? &into : nullptr), nullptr) << c.bytes;
        EXPECT_EQ(r.fio.errorText, QString::fromLatin1(c.error)) << c.bytes;
    }
    const int before = ConsVar::globals().count;
    // The stream ends inside the x coordinate, after the type has been accepted, so the failure
    // comes when a point may already have been made.
    Reader truncated(hex("22 E4 00 01 00 00 00 00 01 00 00 00 00 7F FF 00 01"));
    EXPECT_EQ(ConsVar::load(&truncated.fio, nullptr), nullptr);
    EXPECT_EQ(ConsVar::globals().count, before); // the half-read variable is gone
    // This value record is complete and well formed; it is refused just because the caller asked
    // for a point.
    Reader value(hex("22 E4 00 01 00 00 00 00 00 00 00 00 00 FF FF 7F FF 00 01 31"));
    EXPECT_EQ(ConsPoint::load(&value.fio, nullptr), nullptr);
    EXPECT_EQ(value.fio.errorText, QStringLiteral("internal error: expected ConsPoint"));
}

TEST_F(ConstraintRecordTest, DistanceRecordBytes)
{
    ConsPoint* a = pt(1, 2);
    ConsPoint* b = pt(3, 4);
    auto* d = new DistanceCons(a, b, ConsValue::zero(), 2, nullptr);
    // Registering the shared zero first gives it number 0. The distance then takes 1 and its
    // points 2 and 3, from one common sequence, and its third variable is written as a bare
    // reference to 0. The closing byte is the axis, 2.
    const QByteArray bytes =
        written([&](Fio* f) { return ConsValue::zero()->saveRegister(f) && d->save(f); });
    EXPECT_EQ(bytes.toHex(' '), hex("00 00 00 00"
                                    "  30 38 00 01  00 00 00 01  00  00 00 00 00  00 00 00 03"
                                    "  22 E4 00 01 00 00 00 02 01 00 00 00 00 7F FF 00 01 31 7F FF 00 01 32"
                                    "  22 E4 00 01 00 00 00 03 01 00 00 00 00 7F FF 00 01 33 7F FF 00 01 34"
                                    "  22 E4 00 01 00 00 00 00"
                                    "  02")
                                    .toHex(' '));
}

TEST_F(ConstraintRecordTest, SpiralRecordTail)
{
    auto* s = new SpiralCons(pt(0, 0), pt(1, 0), val(2), nullptr);
    s->direction = true;
    s->phase = 0.5;
    const QByteArray bytes = written([&](Fio* f) { return s->save(f); });
    // The direction and then the phase follow the variables, so the test compares just the end of
    // the record.
    EXPECT_TRUE(bytes.endsWith(hex("01 00 03 30 2E 35")));
}

TEST_F(ConstraintRecordTest, SolverOnlyConstraintsAreNeverWritten)
{
    auto* angle = new AngleCons(pt(0, 0), pt(1, 0), pt(1, 1), val(90), nullptr);
    angle->subAngle = true;
    auto* d = new DistanceCons(pt(0, 0), pt(1, 0), val(1), 0, nullptr);
    d->composite = true;
    // The helper written() expects success, so the stream is set up by hand here. Empty bytes show
    // that the refusal comes before even a header is written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    EXPECT_FALSE(angle->save(&fio));
    EXPECT_FALSE(d->save(&fio));
    fio.close();
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(ConstraintRecordTest, ListRoundTripSharesValuesAndSwitchesConstraintsOn)
{
    // The corner already meets its constraints: b is 10 from a along x, c is 10 from b along y,
    // and the turn at b from c to a is 90.
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(10, 0);
    ConsPoint* c = pt(10, 10);
    ConsValue* len = val(10);
    auto* ab = new DistanceCons(a, b, len, 1, nullptr);
    auto* bc = new DistanceCons(b, c, len, 2, nullptr);
    auto* right = new AngleCons(a, b, c, ConsValue::square(), nullptr);
    auto* off = new EqualCons(val(1), val(2), nullptr); // inactive: not written
    ASSERT_TRUE(ab->activate(SolveThorough, nullptr));
    ASSERT_TRUE(bc->activate(SolveThorough, nullptr));
    ASSERT_TRUE(right->activate(SolveThorough, nullptr));
    (void)off;
    // The bytes must be taken before clearAll(), which frees the points and lengths they describe.
    const QByteArray bytes = written([](Fio* f) { return Constraint::saveAll(f, false); });
    Constraint::clearAll();

    Reader r(bytes);
    ASSERT_TRUE(Constraint::loadAll(&r.fio)) << r.fio.errorText.toStdString();
    const DynList<Constraint>& list = Constraint::constraints();
    // Stops the test on a wrong count, since the casts below rely on three entries in the order
    // they were saved.
    ASSERT_EQ(list.count, 3);
    auto* lab = static_cast<DistanceCons*>(list.at(0));
    auto* lbc = static_cast<DistanceCons*>(list.at(1));
    auto* lang = static_cast<AngleCons*>(list.at(2));
    EXPECT_EQ(lab->axis, 1);
    EXPECT_EQ(lbc->axis, 2);
    EXPECT_EQ(lab->c(), lbc->c()); // one shared length
    EXPECT_EQ(lab->b(), lbc->a());
    // The 90 comes back as the shared constant itself, not as a copy with the same value.
    EXPECT_EQ(lang->d(), ConsValue::square());
    EXPECT_TRUE(lab->a()->readOnly);
    for (int i = 0; i < list.count; ++i)
        EXPECT_TRUE(list.at(i)->active);
}

TEST_F(ConstraintRecordTest, VersionOneListHasNoSquareRegister)
{
    ConsPoint* a = pt(0, 10);
    ConsPoint* b = pt(0, 0);
    ConsPoint* c = pt(10, 0);
    auto* right = new AngleCons(a, b, c, ConsValue::square(), nullptr);
    ASSERT_TRUE(right->activate(SolveThorough, nullptr));
    // A version 1 list: the register of zero only, so the 90 is a value of its own.
    QByteArray bytes = written([&](Fio* f) {
        // Writes the list field by field: header with version 1, the register of zero, a count of
        // 1, then the constraint. As the square constant has no number yet, right stores it in
        // full.
        return f->writeMagic(0x4A88, 1) && ConsValue::zero()->saveRegister(f) && f->writeInt(1) &&
               right->save(f);
    });
    Constraint::clearAll();
    Reader r(bytes);
    ASSERT_TRUE(Constraint::loadAll(&r.fio)) << r.fio.errorText.toStdString();
    auto* loaded = static_cast<AngleCons*>(Constraint::constraints().at(0));
    EXPECT_NE(loaded->d(), ConsValue::square());
    EXPECT_EQ(loaded->d()->value, 90);
    EXPECT_TRUE(loaded->d()->readOnly);
}

TEST_F(ConstraintRecordTest, OnlyWrittenKeepsConstraintsInsideThePayload)
{
    ConsPoint* inside1 = pt(0, 0);
    ConsPoint* inside2 = pt(5, 0);
    ConsPoint* outside = pt(9, 9);
    auto* keep = new DistanceCons(inside1, inside2, val(5), 0, nullptr);
    auto* drop = new DistanceCons(inside2, outside, val(5), 0, nullptr);
    // Inactive constraints are not saved, so both are switched on by hand; otherwise drop could be
    // missing for the wrong reason.
    keep->active = drop->active = true;
    const QByteArray bytes =
        written([&](Fio* f) { return inside1->save(f) && inside2->save(f) && Constraint::saveAll(f, true); });
    Reader r(bytes);
    // These stand in for the pasted points: loading into them ties the stream's numbers to them,
    // and the loaded constraint then joins the copies, not the originals.
    ConsPoint copy1(0, 0), copy2(0, 0);
    ASSERT_EQ(ConsPoint::load(&r.fio, &copy1), &copy1);
    ASSERT_EQ(ConsPoint::load(&r.fio, &copy2), &copy2);
    // The originals are still registered, so the loaded constraint is found as one more than
    // before, at the end.
    const int before = Constraint::constraints().count;
    ASSERT_TRUE(Constraint::loadAll(&r.fio)) << r.fio.errorText.toStdString();
    ASSERT_EQ(Constraint::constraints().count, before + 1);
    auto* loaded = static_cast<DistanceCons*>(Constraint::constraints().last());
    EXPECT_EQ(loaded->a(), &copy1);
    EXPECT_EQ(loaded->b(), &copy2);
    // Done while copy1 and copy2 still exist, because the loaded constraint refers to them.
    Constraint::clearAll();
}

TEST_F(ConstraintRecordTest, ConstraintReadFailures)
{
    // Complete variable records numbered 1 to 3, as they would follow a constraint numbered 0.
    const char* point1 = "22 E4 00 01 00 00 00 01 01 00 00 00 00 7F FF 00 01 31 7F FF 00 01 32";
    const char* point2 = "22 E4 00 01 00 00 00 02 01 00 00 00 00 7F FF 00 01 33 7F FF 00 01 34";
    const char* value3 = "22 E4 00 01 00 00 00 03 00 00 00 00 00 FF FF 7F FF 00 01 35";
    struct Case {
        QByteArray bytes;
        const char* error;
    };
    // In order: the unknown type 7, a variable count of -1, an axis of 3 where 0 to 2 are in use,
    // a variable of the wrong kind, and a count of 2147483647 with no data behind it.
    const Case cases[] = {
        {hex("30 38 00 01 00 00 00 00 07 00 00 00 00"), "internal error: bad constraint type"},
        {hex("30 38 00 01 00 00 00 00 00 00 00 00 00 FF FF FF FF"), "Corrupted or not a recognized format."},
        {hex("30 38 00 01 00 00 00 00 00 00 00 00 00 00 00 00 03") + hex(point1) + hex(point2) + hex(value3) +
             hex("03"),
         "Corrupted or not a recognized format."},
        // A distance whose third variable is a point would be misread.
        {hex("30 38 00 01 00 00 00 00 00 00 00 00 00 00 00 00 03") + hex(point1) + hex(point2) +
             hex("22 E4 00 01 00 00 00 03 01 00 00 00 00 7F FF 00 01 35 7F FF 00 01 36") + hex("00"),
         "Corrupted or not a recognized format."},
        {hex("30 38 00 01 00 00 00 00 00 00 00 00 00 7F FF FF FF"), "Corrupted or not a recognized format."},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty registry, so a count of 0 afterwards shows that its own
        // constraint was removed.
        Constraint::clearAll();
        Reader r(c.bytes);
        EXPECT_EQ(Constraint::load(&r.fio), nullptr) << c.bytes.toHex(' ').toStdString();
        EXPECT_EQ(r.fio.errorText, QString::fromLatin1(c.error)) << c.bytes.toHex(' ').toStdString();
        EXPECT_EQ(Constraint::constraints().count, 0); // the half-built constraint is gone
    }
    // Version 2 with both constants registered as 0 and 1, then a constraint count of -1.
    Reader negative(hex("4A 88 00 02 00 00 00 00 00 00 00 01 FF FF FF FF"));
    EXPECT_FALSE(Constraint::loadAll(&negative.fio));
    EXPECT_EQ(negative.fio.errorText, QStringLiteral("Corrupted or not a recognized format."));
    // The second constant repeats number 0 where 1 is due, so loading stops before any count is
    // read.
    Reader wrongRegister(hex("4A 88 00 02 00 00 00 00 00 00 00 00"));
    EXPECT_FALSE(Constraint::loadAll(&wrongRegister.fio));
    EXPECT_EQ(wrongRegister.fio.errorText, QStringLiteral("internal error: constant variable load failed"));
}

TEST_F(ConstraintRecordTest, UnsatisfiableConstraintLoadsSwitchedOff)
{
    ConsPoint* a = pt(0, 0, true);
    ConsPoint* b = pt(3, 0, true);
    // Both ends and the length are read-only, so once the stored length no longer fits there is
    // nothing a solve could change.
    auto* d = new DistanceCons(a, b, val(3, true), 1, nullptr);
    ASSERT_TRUE(d->activate(SolveThorough, nullptr));
    QByteArray bytes = written([](Fio* f) { return Constraint::saveAll(f, false); });
    // Make the stored length 9 instead of 3 (its text is the last "3" of the stream before the axis).
    const int at = bytes.lastIndexOf(hex("7F FF 00 01 33"));
    ASSERT_GT(at, 0);
    bytes[at + 4] = '9';
    Constraint::clearAll();
    Reader r(bytes);
    // An unmet constraint is no read error: the list loads, and the constraint stays registered
    // but inactive.
    ASSERT_TRUE(Constraint::loadAll(&r.fio));
    ASSERT_EQ(Constraint::constraints().count, 1);
    EXPECT_FALSE(Constraint::constraints().at(0)->active);
}

} // namespace

} // namespace constraintrecordtest
