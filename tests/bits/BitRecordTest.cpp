/*
 * Checks the binary record of a bit: the bytes that Bit::save produces and the Bit that Bit::load
 * returns for them. Most tests build the bytes in memory, through save or by writing the fields of
 * an old record directly, load them for a local Board and then look at the bit and at the bit
 * manager. A record may become a new bit of the project or be answered with one the library
 * already has, so pointers are compared as well as fields. Project bits stay in the manager until
 * deleteBits is called for their board, which is how the tests clean up.
 */
#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "core/Fio.h"
#include "support/Absent.h"

#include "LibraryFixture.h"
#include "support/LogCapture.h"
#include "TestBoard.h"

#include <QBuffer>
#include <QFile>

#include <functional>

namespace {

using BitRecordTest = LibraryFixture;

// Runs the callback on a stream over a memory buffer and returns the bytes. The stream is closed
// before the buffer is read, so that nothing it still holds back is missing from the result.
QByteArray saved(const std::function<void(Fio&)>& write)
{
    QBuffer buffer;
    Fio fio(buffer, Fio::Write);
    write(fio);
    EXPECT_TRUE(fio.errorText.isEmpty()) << fio.errorText.toStdString();
    fio.close();
    return buffer.data();
}

// Each call uses a stream of its own, so the bit is written in full even if it was saved before;
// the short repeat form arises within one stream, as in SharedBitIsWrittenOnce.
QByteArray savedBit(const Bit& bit)
{
    return saved([&](Fio& fio) { EXPECT_TRUE(bit.save(&fio)); });
}

// Reads one bit from the bytes; the error text of the stream comes back too.
Bit* loaded(const QByteArray& bytes, Board* board, QString* error = nullptr)
{
    // QBuffer needs an array it may modify, so it gets a local copy that outlives the stream.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    // The new stream knows no tags yet. The returned bit is not the caller's to delete: it is
    // either a library bit or one that deleteBits removes with the board.
    Bit* bit = Bit::load(&fio, board);
    if (error)
        *error = fio.errorText;
    return bit;
}

// Returns the bytes of a stored record. A file that cannot be opened marks the test as failed and
// yields an empty array.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(HB_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Builds a version 1 record field by field rather than through save, so tests can give it names
// and types of their choice. The order of the calls is the file format and must stay as it is.
QByteArray stockRecord(const QString& name, unsigned char type, double diameter, short angle)
{
    return saved([&](Fio& fio) {
        fio.writeMagic(Bit::RecordMagic, 1);
        fio.writeInt(0); // tag
        fio.writeInt(0); // reserved
        fio.writeString(name);
        fio.writeByte(type);
        fio.writeFloat(diameter);
        fio.writeShort(angle);
    });
}

// The caller owns the new bit until it passes it to addBit. The id is a parameter because load
// looks bits up by it, and tests need ids that do or do not collide.
Bit* userBitWithEveryField(qint32 id)
{
    Bit* bit = new Bit();
    Bit::Description& d = bit->description;
    d.id = id;
    d.name = "Every Field";
    d.icon = 13;
    d.toolType = Bit::Form;
    d.formType = Bit::Crown;
    d.material = "Maple";
    d.machine = "Tarvish2";
    d.toolNumber = 42;
    d.surface = 1;
    // The one flag of the four left at 0, so a mix-up between the flags is noticed.
    d.surfaceOffset = 0;
    d.searchRange = 1;
    d.velocityMode = 1;
    d.notes = "Notes";
    d.angle = -15;
    d.diameter = 0.375f;
    d.maxDepth = 0.75f;
    d.minorDiameter = 0.125f;
    d.radius = 0.0625f;
    d.height = 0.03125f;
    d.plungeVel = 0.25f;
    d.cleanVel = 0.5f;
    d.cleanDepth = 0.0625f;
    d.maxPass = 0.1875f;
    d.fillet = 0.1f;
    d.defaultDepth = 0.2f;
    d.rpm = 21000;
    d.power = 35;
    d.profile.addLine(QVector2D(0, 1), QVector2D(0.5f, 0.25f));
    d.profile.addArc(QVector2D(0.5f, 0.25f), QVector2D(1, 0), QVector2D(0.8f, 0.1f));
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        d.carve[q].stepover = 5 + q;
        d.carve[q].vel = Bit::VelTable{0.1f * q, 1.0f + q, 0.3f, 0.75f, 0.6f, 0.5f};
    }
    d.vectorVel = Bit::VelTable{0, 1.25f, 0.2f, 1.0f, 0.4f, 0.5f};
    return bit;
}

} // namespace

// A bit with the stock id 7 gets the short version 1 form, which identifies it by name. The type
// byte is 0 although the bit was built as Custom, since the stock table decides it.
TEST_F(BitRecordTest, StockBitIsWrittenByName)
{
    Bit bit("1/8\" Cutting", Bit::Custom, 0.125f, 0, 0);
    bit.description.id = 7;
    bit.description.maxDepth = 1.5f; // not part of the short form
    // Magic 15b2, version 1, then four bytes each for tag and reserved. The name follows its
    // two-byte length, 000c for the 12 characters of 1/8" Cutting. The diameter is text with a
    // length as well, 0005 and 0.125, and the angle comes last.
    const QByteArray expected = QByteArray::fromHex("15b2"
                                                    "0001"
                                                    "00000000"
                                                    "00000000"
                                                    "000c") +
                                "1/8\" Cutting" +
                                QByteArray::fromHex("00" /* Straight, from the stock table */
                                                    "0005") +
                                "0.125" + QByteArray::fromHex("0000");
    EXPECT_EQ(savedBit(bit).toHex(), expected.toHex());
}

// An id such as 0x40000001 gets the version 7 form with all fields. The test checks the first
// bytes exactly and the rest by length.
TEST_F(BitRecordTest, UserBitIsWrittenWhole)
{
    Bit bit;
    bit.description.id = 0x40000001;
    bit.description.name = "U";
    bit.description.toolType = Bit::VBit;
    bit.description.surface = 1;
    bit.description.surfaceOffset = 1;
    const QByteArray bytes = savedBit(bit);
    // A text that was not set is stored as the length ffff with no characters behind it. The flags
    // share one four-byte number: 1 for the surface and 8 for the surface offset make 9.
    const QByteArray head = QByteArray::fromHex("15b2"
                                                "0007"
                                                "00000000"
                                                "40000001"
                                                "0001") +
                            "U" +
                            QByteArray::fromHex("0000"     // icon
                                                "0005"     // tool type
                                                "0000"     // form type
                                                "ffff"     // material
                                                "ffff"     // machine
                                                "0000"     // tool number
                                                "00000009" // touch board surface + laser surface offset
                                                "ffff"     // notes
                                                "0000"     // angle
                                                "000130"); // diameter "0"
    EXPECT_EQ(bytes.left(head.size()).toHex(), head.toHex());
    // Eleven reals of "0", rpm, no shapes, four carve schedules, the vector
    // schedule and the power.
    const int reals = 11 + 4 * 6 + 6;
    // A real of "0" takes three bytes, two of length and one character, so the 41 reals take 123.
    // The terms before them add up to 35 and those after them to 26, which makes 184 bytes in all.
    EXPECT_EQ(bytes.size(), 8 + 4 + 3 + 2 * 3 + 2 + 2 + 2 + 4 + 2 + 2 + reals * 3 + 4 + 2 + 4 * 4 + 4);
}

// Within one stream a bit is written in full once, and a repeat refers back to it by tag. On
// loading, the repeat must lead to the same object and not to a second copy.
TEST_F(BitRecordTest, SharedBitIsWrittenOnce)
{
    Board board;
    Bit* bit = userBitWithEveryField(0x00033333);
    QByteArray first, both;
    both = saved([&](Fio& fio) {
        EXPECT_TRUE(bit->save(&fio));
        // Just the length of this array matters: it marks where the first record ends.
        first = QByteArray(int(fio.tell()), 0);
        EXPECT_TRUE(bit->save(&fio));
    });
    ASSERT_EQ(both.size(), first.size() + 8);
    // The repeat has magic, version and tag but no fields. Its tag is 0, the one given to the
    // first object of the stream.
    EXPECT_EQ(both.right(8).toHex(), QByteArray("15b2000700000000"));
    delete bit;

    QBuffer buffer(&both);
    // Both loads have to use this one stream, because the tag is resolved from what the stream has
    // read so far.
    Fio fio(buffer, Fio::Read);
    Bit* a = Bit::load(&fio, &board);
    Bit* b = Bit::load(&fio, &board);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(fio.errorText.isEmpty());
    manager()->deleteBits(&board);
}

// Saves a bit that the manager does not know and loads it as a new one, then compares the fields
// and checks how the bit is registered.
TEST_F(BitRecordTest, Version7RoundTrip)
{
    Board board;
    Bit* original = userBitWithEveryField(0x40000777);
    const QByteArray bytes = savedBit(*original);
    Bit* bit = loaded(bytes, &board);
    ASSERT_NE(bit, nullptr);
    EXPECT_NE(bit, original);
    const Bit::Description& a = original->description;
    const Bit::Description& b = bit->description;
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.icon, a.icon);
    EXPECT_EQ(b.toolType, a.toolType);
    EXPECT_EQ(b.formType, a.formType);
    EXPECT_EQ(b.material, a.material);
    EXPECT_EQ(b.machine, a.machine);
    EXPECT_EQ(b.toolNumber, a.toolNumber);
    EXPECT_EQ(b.surface, 1);
    EXPECT_EQ(b.surfaceOffset, 0);
    EXPECT_EQ(b.searchRange, 1);
    EXPECT_EQ(b.velocityMode, 1);
    EXPECT_EQ(b.notes, a.notes);
    EXPECT_EQ(b.angle, a.angle);
    for (auto [x, y] : {std::pair{a.diameter, b.diameter},
                        {a.maxDepth, b.maxDepth},
                        {a.minorDiameter, b.minorDiameter},
                        {a.radius, b.radius},
                        {a.height, b.height},
                        {a.plungeVel, b.plungeVel},
                        {a.cleanVel, b.cleanVel},
                        {a.cleanDepth, b.cleanDepth},
                        {a.maxPass, b.maxPass},
                        {a.fillet, b.fillet},
                        {a.defaultDepth, b.defaultDepth}})
        EXPECT_FLOAT_EQ(x, y);
    EXPECT_EQ(b.rpm, a.rpm);
    EXPECT_EQ(b.power, a.power);
    EXPECT_EQ(b.profile.shapeList(), a.profile.shapeList());
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q)
        EXPECT_EQ(b.carve[q], a.carve[q]);
    EXPECT_EQ(b.vectorVel, a.vectorVel);
    // A user-numbered bit that comes with a project belongs to that project.
    EXPECT_TRUE(bit->editable);
    EXPECT_TRUE(bit->used);
    EXPECT_FALSE(bit->hidden);
    EXPECT_TRUE(bit->projectBit);
    EXPECT_TRUE(bit->inBoard(&board));
    EXPECT_EQ(manager()->getBit(0x40000777u), bit);
    // Deleted after the comparisons, since a refers to it. The loaded bit is a separate object
    // that goes with the board's bits.
    delete original;
    manager()->deleteBits(&board);
    EXPECT_EQ(manager()->getBit(0x40000777u), nullptr);
}

TEST_F(BitRecordTest, PowerIsClampedWhenRead)
{
    Board board;
    for (auto [written, read] : {std::pair{150, 100}, {-5, 0}, {60, 60}}) {
        // Each round needs an id of its own, or load could answer with the bit of an earlier
        // round. Adding 10 keeps the offset positive: the values 150, -5 and 60 give the offsets
        // 160, 5 and 70.
        std::unique_ptr<Bit> source(userBitWithEveryField(0x00044000 + written + 10));
        source->description.power = written;
        Bit* bit = loaded(savedBit(*source), &board);
        ASSERT_NE(bit, nullptr);
        EXPECT_EQ(bit->description.power, read) << written;
    }
    manager()->deleteBits(&board);
}

// When a library bit already has the id of the record, load returns that bit and drops what the
// record says, so the library's name wins over Stale Copy.
TEST_F(BitRecordTest, ProjectCopyOfALibraryBitLoadsAsTheLibraryBit)
{
    Bit* library = manager()->addBit(userBitWithEveryField(0x40000888));
    std::unique_ptr<Bit> projectCopy(userBitWithEveryField(0x40000888));
    projectCopy->description.name = "Stale Copy";
    Board board;
    Bit* bit = loaded(savedBit(*projectCopy), &board);
    EXPECT_EQ(bit, library);
    EXPECT_EQ(bit->description.name, "Every Field");
    EXPECT_FALSE(bit->projectBit) << "still a library bit";
    EXPECT_EQ(manager()->getBit(QString("Stale Copy")), nullptr);
    // Removes the bits of the project. The library bit stays, although a load for this board
    // returned it.
    manager()->deleteBits(&board);
    EXPECT_EQ(manager()->getBit(0x40000888u), library);
}

// Reads stored records of versions 2 to 6 and checks how each old layout maps to today's fields.
// Fields that a version lacks come back as 0 or None.
TEST_F(BitRecordTest, OlderVersionsFromFixtures)
{
    Board board;
    Bit* kind1 = loaded(fixture("bit_v2_kind1.rec"), &board);
    ASSERT_NE(kind1, nullptr);
    const Bit::Description& d2 = kind1->description;
    EXPECT_EQ(d2.id, 0x40000203);
    EXPECT_EQ(d2.name, "Old Two 1");
    EXPECT_EQ(d2.icon, 11);
    EXPECT_EQ(d2.toolType, Bit::Ballnose);
    EXPECT_FLOAT_EQ(d2.diameter, 0.125f);
    EXPECT_FLOAT_EQ(d2.maxDepth, 0.5f);
    EXPECT_FLOAT_EQ(d2.plungeVel, 0.3f);
    EXPECT_FLOAT_EQ(d2.cleanVel, 0.4f);
    EXPECT_FLOAT_EQ(d2.maxPass, 0.1f);
    EXPECT_FLOAT_EQ(d2.fillet, 0.02f);
    EXPECT_FLOAT_EQ(d2.defaultDepth, 0.125f);
    EXPECT_EQ(d2.rpm, 16000);
    // The velocities in this file encode their place: schedule s of quality q starts with 10 * q +
    // s. The carve tables hold 1, 11, 21 and 31, the first schedules, and the 32 below is schedule
    // 2 of quality 3.
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        EXPECT_EQ(d2.carve[q].stepover, 100 + 10 * q);
        EXPECT_FLOAT_EQ(d2.carve[q].vel.vel0, 10.0f * q + 1);
    }
    EXPECT_FLOAT_EQ(d2.vectorVel.vel0, 32.0f) << "the second schedule of quality 3";
    Bit* kind0 = loaded(fixture("bit_v2_kind0.rec"), &board);
    ASSERT_NE(kind0, nullptr);
    // The kind decides which old schedule becomes the vector table: by the same numbering, 3 is
    // schedule 3 of quality 0.
    EXPECT_FLOAT_EQ(kind0->description.vectorVel.vel0, 3.0f) << "the third schedule of quality 0";

    Bit* v3 = loaded(fixture("bit_v3.rec"), &board);
    ASSERT_NE(v3, nullptr);
    const Bit::Description& d3 = v3->description;
    EXPECT_EQ(d3.name, "Old Three");
    EXPECT_EQ(d3.toolType, Bit::Endmill);
    EXPECT_EQ(d3.material, "MDF");
    EXPECT_EQ(d3.machine, "K/L/M");
    EXPECT_EQ(d3.toolNumber, 3);
    EXPECT_EQ(d3.surface, 1);
    // Version 3 yields a surface offset, while the records of versions 4 and 5 below yield 0, so
    // support for this field does not simply begin at one version.
    EXPECT_EQ(d3.surfaceOffset, 1);
    EXPECT_EQ(d3.velocityMode, 0);
    EXPECT_EQ(d3.cleanDepth, 0.0f);
    EXPECT_EQ(d3.notes, "v3 notes");
    EXPECT_FLOAT_EQ(d3.maxPass, 0.125f);
    EXPECT_FLOAT_EQ(d3.defaultDepth, 0.25f);
    EXPECT_EQ(d3.rpm, 12000);
    EXPECT_EQ(d3.profile.shapeList().size(), 2);
    EXPECT_EQ(d3.carve[3].stepover, 40);
    EXPECT_FLOAT_EQ(d3.vectorVel.vel1, 0.6f);

    Bit* v4 = loaded(fixture("bit_v4.rec"), &board);
    ASSERT_NE(v4, nullptr);
    const Bit::Description& d4 = v4->description;
    EXPECT_EQ(d4.name, "Old Four");
    EXPECT_EQ(d4.toolType, Bit::VBit);
    EXPECT_EQ(d4.surface, 1);
    EXPECT_EQ(d4.velocityMode, 1);
    EXPECT_EQ(d4.searchRange, 1);
    EXPECT_EQ(d4.surfaceOffset, 0) << "version 4 has no surface offset";
    EXPECT_EQ(d4.angle, 90);
    EXPECT_FLOAT_EQ(d4.cleanDepth, 0.05f);
    EXPECT_FLOAT_EQ(d4.defaultDepth, 0.1f);
    EXPECT_EQ(d4.formType, Bit::FormNone);
    EXPECT_EQ(d4.power, 0);

    Bit* v5 = loaded(fixture("bit_v5.rec"), &board);
    Bit* v6 = loaded(fixture("bit_v6.rec"), &board);
    ASSERT_NE(v5, nullptr);
    ASSERT_NE(v6, nullptr);
    EXPECT_EQ(v5->description.surfaceOffset, 0) << "flag 8 means nothing before version 6";
    EXPECT_EQ(v6->description.surfaceOffset, 1);
    EXPECT_EQ(v6->description.formType, Bit::OgeeFilet);
    EXPECT_FLOAT_EQ(v6->description.minorDiameter, 0.125f);
    EXPECT_FLOAT_EQ(v6->description.radius, 0.0625f);
    EXPECT_FLOAT_EQ(v6->description.height, 0.03f);
    EXPECT_FLOAT_EQ(v6->description.defaultDepth, 0.2f);
    EXPECT_EQ(v6->description.machine, "Tarvish");
    // Whatever their version, these records become editable bits of the project.
    for (Bit* bit : {kind1, kind0, v3, v4, v5, v6}) {
        EXPECT_TRUE(bit->used);
        EXPECT_TRUE(bit->editable);
        EXPECT_TRUE(bit->projectBit);
    }
    manager()->deleteBits(&board);
}

// A record that ends too soon must give null and an error text, and must not leave a partly read
// bit in the manager. The shortest cut, 14 bytes, ends right behind the length of the name; the
// longest lacks one byte of the power.
TEST_F(BitRecordTest, TruncatedRecordsAreRejected)
{
    std::unique_ptr<Bit> source(userBitWithEveryField(0x40000999));
    const QByteArray bytes = savedBit(*source);
    Board board;
    // Cut inside the name, before the rpm, inside the outline, inside the
    // schedules and before the power.
    for (int length : {14, 120, 150, int(bytes.size()) - 30, int(bytes.size()) - 1}) {
        QString error;
        EXPECT_EQ(loaded(bytes.left(length), &board, &error), nullptr) << length;
        EXPECT_FALSE(error.isEmpty()) << length;
        EXPECT_EQ(manager()->getBit(0x40000999u), nullptr) << length;
    }
    for (const char* name : {"bit_v2_kind1.rec", "bit_v3.rec", "bit_v4.rec", "bit_v5.rec"}) {
        // Cutting three bytes off the end checks that the older layouts notice a missing last
        // field too.
        const QByteArray whole = fixture(name);
        EXPECT_EQ(loaded(whole.left(whole.size() - 3), &board), nullptr) << name;
    }
    // 20 bytes are the 12 of the head, two of length and six of the name's eleven characters.
    EXPECT_EQ(loaded(stockRecord("90 Degree V", 2, 0.5, 90).left(20), &board), nullptr);
}

// Each head is just magic, version and tag. A wrong magic and an unknown tag share one message,
// while version 8, one above the current 7, gets a message of its own.
TEST_F(BitRecordTest, WrongHeadsFailWithTheirTexts)
{
    Board board;
    QString error;
    EXPECT_EQ(loaded(QByteArray::fromHex("15b3000700000000"), &board, &error), nullptr);
    EXPECT_EQ(error, "Corrupted or not a recognized format.");
    EXPECT_EQ(loaded(QByteArray::fromHex("15b2000800000000"), &board, &error), nullptr);
    EXPECT_TRUE(error.startsWith("File was written by a newer version of this software."));
    EXPECT_EQ(loaded(QByteArray::fromHex("15b2000700000005"), &board, &error), nullptr);
    EXPECT_EQ(error, "Corrupted or not a recognized format.") << "a tag the stream does not know";
}

// Version 1 stores little more than a name, so load has to find the library bit by it. The records
// all carry a diameter of 0.5 and an angle of 0, so the result rests on the name and, for type 14,
// on the type.
TEST_F(BitRecordTest, Version1FindsTheLibraryBit)
{
    Board board;
    struct Case {
        const char* stored;
        unsigned char type;
        const char* found;
        const char* log;
    };
    // Outer spaces are ignored, former names lead to the present bit, and as a looser match case
    // and spacing are ignored as well. Type 14 gives KeyholeNeck whatever the name says. A null
    // log means that the messages are not checked.
    const Case cases[] = {
        {"  90 Degree V ", 2, "90 Degree V", nullptr},
        {"90 V-Groove", 2, "90 Degree V", nullptr},
        {"1/8\" endmill", 0, "1/8\" Cutting", "is now \"1/8\" Cutting\" (AlsoKnownAs in the bit library)"},
        {"1 / 8\" CUTTING", 0, "1/8\" Cutting",
         "matched library bit \"1/8\" Cutting\" ignoring case and spacing"},
        {"Whatever", 14, "KeyholeNeck", nullptr},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        Bit* bit = loaded(stockRecord(QString::fromUtf8(c.stored), c.type, 0.5, 0), &board);
        ASSERT_NE(bit, nullptr) << c.stored;
        EXPECT_EQ(bit->description.name, QString::fromUtf8(c.found)) << c.stored;
        if (c.log) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.log))) << c.stored;
        }
    }
    Bit* keyhole = manager()->getBit(QString("Keyhole"));
    // Even an empty name will do for type 14: the result is the very object that the Keyhole bit
    // holds as its neck.
    EXPECT_EQ(loaded(stockRecord("", 14, 0.5, 0), &board), keyhole->neck());
}

// A name without any match must not keep the file from opening. The record's own values then make
// a new bit with a project id, which the manager can find and the board contains.
TEST_F(BitRecordTest, Version1UnknownBitBecomesAProjectBit)
{
    Board board;
    LogCapture log;
    Bit* bit = loaded(stockRecord("Grandfather's Gouge", 1, 0.3125, 0), &board);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->description.name, "Grandfather's Gouge");
    EXPECT_EQ(bit->storedType(), Bit::BallnoseType);
    EXPECT_FLOAT_EQ(bit->description.diameter, 0.3125f);
    EXPECT_TRUE(Bit::isProjectId(bit->description.id));
    EXPECT_TRUE(bit->editable);
    EXPECT_TRUE(bit->inBoard(&board));
    EXPECT_EQ(manager()->getBit(quint32(bit->description.id)), bit);
    EXPECT_TRUE(log.contains("kept as a project bit so the file still opens"));

    // An empty name is replaced by a readable one, and the remaining fields are still taken from
    // the record.
    Bit* unnamed = loaded(stockRecord("", 2, 0.5, 60), &board);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->description.name, "Unknown Bit");
    EXPECT_EQ(unnamed->description.angle, 60);

    manager()->deleteBits(&board);
    // Compares the pointer without following it, as the bit is gone by now.
    EXPECT_FALSE(Bit::bits().contains(unnamed));
}

// The type byte can hold up to 255, but 15 is the highest value accepted. Anything above is
// treated as a corrupt record and not turned into a project bit as an unknown name would be.
TEST_F(BitRecordTest, Version1TypesPastWhatABitTypeHoldsAreRefused)
{
    Board board;
    const int before = int(manager()->getBitList().size());
    for (unsigned char type : {16, 100, 255}) {
        QString error;
        EXPECT_EQ(loaded(stockRecord("Grandfather's Gouge", type, 0.3125, 0), &board, &error), nullptr) << int(type);
        EXPECT_EQ(error, "Corrupted or not a recognized format.") << int(type);
    }
    // Counted before the valid types below are loaded, since such records may add bits.
    EXPECT_EQ(int(manager()->getBitList().size()), before) << "no project bit made of them";
    // The older types between the named ones still read.
    for (unsigned char type : {4, 12, 15})
        EXPECT_NE(loaded(stockRecord("Grandfather's Gouge", type, 0.3125, 0), &board), nullptr) << int(type);
    manager()->deleteBits(&board);
}

TEST_F(BitRecordTest, EveryFailedWriteIsReported)
{
    // On Linux, writes to /dev/full fail as if the disk were full, which gives a write error
    // without filling one.
    if (!QFile::exists("/dev/full"))
        HB_ABSENT("no /dev/full here");
    // Far more outline than the stream's buffer holds: the write fails in the
    // outline, after every field up to the rpm went through.
    std::unique_ptr<Bit> bit(userBitWithEveryField(0x40000aaa));
    // A record small enough to stay in the stream's buffer would not reach the device during save,
    // and the error would come too late for the result checked here.
    for (int i = 0; i < 3000; ++i)
        bit->description.profile.addLine(QVector2D(0.123456f, 0.654321f), QVector2D(0.5f, 0.25f));
    Fio fio;
    ASSERT_TRUE(fio.open("/dev/full", Fio::Write));
    // Both signals are needed: the false result tells the caller to stop, and the error text tells
    // the user why.
    EXPECT_FALSE(bit->save(&fio));
    EXPECT_FALSE(fio.errorText.isEmpty());
    fio.close();
}
