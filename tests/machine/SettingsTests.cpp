/*
 * Tests the settings from the raw record up to the listeners. SettingsData maps tags to places in
 * a 128-byte record that carries a version in byte 0, a sequence number in byte 1 and a checksum
 * at its end. EEProm stores such records in slots, and Settings loads the newest valid one, or
 * defaults, and commits changes to the following slot. Accepted changes are passed on to
 * registered SettingsUpdate listeners. The raw offsets used here pin the stored layout, so moving
 * a field breaks these tests even when get and set still agree.
 */
#include "machine/firmware/EEProm.h"
#include "machine/firmware/Locale.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Settings.h"
#include "machine/firmware/SettingsData.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copied with memcpy because the byte buffer need not be aligned for a 32-bit read; the result is
// in the host's byte order.
uint32_t word(const SettingsData& d, int offset)
{
    uint32_t v;
    std::memcpy(&v, d.bytes() + offset, 4);
    return v;
}

// Puts the value together low byte first, whatever the host's byte order.
uint16_t half(const SettingsData& d, int offset)
{
    return uint16_t(d.bytes()[offset] | (d.bytes()[offset + 1] << 8));
}

SettingsData defaults()
{
    SettingsData d;
    d.setDefaults(0);
    return d;
}

TEST(SettingsData, defaultsAndChecksum)
{
    SettingsData d;
    d.setDefaults(0);
    // Neither setDefaults() nor set() renews the checksum, so a record must get updateCheckSum()
    // as its last step before it is stored or judged.
    EXPECT_FALSE(d.ok()); // the checksum is not yet written
    d.updateCheckSum();
    EXPECT_TRUE(d.ok());
    EXPECT_EQ(half(d, 126), 0x19D3);
    EXPECT_EQ(word(d, 116), 0x5932084u);
    EXPECT_EQ(d.getInt(TAG_TPLATE_Y_OFFSET, AXIS_NONE), 25756);
    EXPECT_EQ(d.getInt(TAG_TPLATE_Z_OFFSET, AXIS_NONE), 9667);
    EXPECT_EQ(d.getInt(TAG_Y_EDGE_OFFSET, AXIS_NONE), 4915);
    EXPECT_EQ(d.getInt(TAG_ENC_PER_IN, AXIS_X), 38400);
    EXPECT_EQ(d.getFloat(TAG_AUX_ENC, AXIS_NONE), 1101.19f);
    EXPECT_EQ(d.getInt(TAG_OPTION_6, AXIS_NONE), 50);
    d.bytes()[0] = 2; // another record version
    // The checksum is made valid again so that the version byte is the one reason left for ok() to
    // fail.
    d.updateCheckSum();
    EXPECT_FALSE(d.ok());
}

TEST(SettingsData, setAndGetTable)
{
    struct Case {
        const char* label;
        tagSettingsEnum tag;
        bool isFloat;
        double value;
        Axis axis;
        bool accepted;
        int offset;      // where the stored bits lie
        uint32_t stored; // the 16-bit raw value, or the whole word for bit fields
    };
    // The per-axis values are 16 bits wide and start at offset 12 in the order W, X, Y, Z, which
    // puts X at 14 and Z at 18. 40000 does not fit a signed 16-bit value, so the field must be
    // read as unsigned. Fixed point is scaled by 32768: 0.15 becomes 4915.2 and is stored as 4915,
    // while 1.0 would need 32768 and is refused. For the one-bit field a 3 is cut to 1, and the
    // neighbouring bits of the word must survive.
    const Case cases[] = {
        {"below range", TAG_ENC_PER_IN, false, 4999, AXIS_X, false, 14, 38400},
        {"top of range", TAG_ENC_PER_IN, false, 40000, AXIS_X, true, 14, 40000},
        {"per-axis Z", TAG_ENC_PER_IN, false, 7000, AXIS_Z, true, 18, 7000},
        {"no axis takes the first", TAG_ENC_PER_IN, false, 6000, AXIS_NONE, true, 12, 6000},
        {"unsigned refuses negative", TAG_USER_0, false, -1, AXIS_NONE, false, 120, 0},
        {"bit set", TAG_MEASUREMENT, false, 1, AXIS_NONE, true, 116, 0x5932084u | 8u},
        {"bit masked", TAG_MEASUREMENT, false, 3, AXIS_NONE, true, 116, 0x5932084u | 8u},
        {"fixed point rounds", TAG_Y_EDGE_OFFSET, true, 0.15, AXIS_NONE, true, 94, 4915},
        {"fixed point out of range", TAG_Y_EDGE_OFFSET, true, 1.0, AXIS_NONE, false, 94, 4915},
        {"float range", TAG_AUX_ENC, true, 939.0, AXIS_NONE, false, 8, 0},
    };
    for (const Case& c : cases) {
        // Every case starts from fresh defaults, so a refused value can be checked against the
        // untouched default.
        SettingsData d = defaults();
        bool accepted = c.isFloat ? d.set(c.tag, float(c.value), c.axis) : d.set(c.tag, int(c.value), c.axis);
        EXPECT_EQ(accepted, c.accepted) << c.label;
        // Offset 8 marks the float, which has no 16-bit raw form to compare; for that row the
        // refusal is the whole check.
        if (c.offset == 8)
            continue;
        uint32_t stored = c.offset == 116 ? word(d, 116) : half(d, c.offset);
        EXPECT_EQ(stored, c.stored) << c.label;
    }
}

TEST(SettingsData, fixedPointAndSignedReads)
{
    SettingsData d = defaults();
    ASSERT_TRUE(d.set(TAG_Y_EDGE_OFFSET, 0.15f, AXIS_NONE));
    // This is 4915 / 32768, the nearest stored value and not 0.15 itself.
    EXPECT_EQ(d.getFloat(TAG_Y_EDGE_OFFSET, AXIS_NONE), 0.149993896484375f);
    ASSERT_TRUE(d.set(TAG_X_ENC_ADJ, -5, AXIS_NONE));
    // The adjustment is added to the axis's own figure, 38400 - 5, and Y has none.
    EXPECT_EQ(d.encPerIn(AXIS_X), 38395);
    EXPECT_EQ(d.encPerIn(AXIS_Y), 6580);
    EXPECT_EQ(d.getInt(TAG_X_ENC_ADJ, AXIS_NONE), -5);
    EXPECT_EQ(SettingsData::getType(TAG_Y_EDGE_OFFSET), SettingsData::TYPE_16 | SettingsData::TYPE_FIXED);
    EXPECT_EQ(d.getFloat(TAG_ENC_PER_IN, AXIS_X), 0.0f); // plain integers have no float form
}

TEST(EEProm, refusesAccessesOutsideTheStore)
{
    EEProm eeprom(nullptr, 0);
    eeprom.init();
    unsigned char buf[16] = {1, 2, 3};
    // The store ends at 2048: 2040 + 8 just fits, while 2041 + 8 passes the end by one and writes
    // nothing rather than a part.
    EXPECT_EQ(eeprom.write(2040, buf, 8), 8u);
    EXPECT_EQ(eeprom.write(2041, buf, 8), 0u);
    // In 32 bits 0xFFFFFFF8 + 16 comes out as 8, which a plain check of the sum would let through.
    EXPECT_EQ(eeprom.read(0xFFFFFFF8u, buf, 16), 0u); // pos + len wraps
    EXPECT_EQ(eeprom.write(16, buf, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(eeprom.read(2048, buf, 0), 0u);
    unsigned char back[8] = {};
    EXPECT_EQ(eeprom.read(2040, back, 8), 8u);
    // Also proves that the refused write at 2041 left no trace: it would have put a 2 in this
    // byte.
    EXPECT_EQ(back[2], 3);
}

// A listener that records every change it is told.
class Recorder : public SettingsUpdate {
public:
    explicit Recorder(const tagSettingsEnum* tags) : SettingsUpdate(tags) {}
    struct Call {
        tagSettingsEnum tag;
        double value;
        Axis axis;
    };
    void _settingsChange(tagSettingsEnum tag, int value, Axis axis) override { calls.push_back({tag, double(value), axis}); }
    void _settingsChange(tagSettingsEnum tag, float value, Axis axis) override { calls.push_back({tag, value, axis}); }
    std::vector<Call> calls;
};

struct SettingsFixture : ::testing::Test {
    EEProm eeprom{nullptr, 0};
    SettingsFixture() { eeprom.init(); }

    // Writes a valid record with the sequence into the slot.
    void putSlot(unsigned slot, unsigned char sequence, int encX = 38400)
    {
        SettingsData d;
        d.setDefaults(sequence);
        d.set(TAG_ENC_PER_IN, encX, AXIS_X);
        // Must follow the set() above, which changes bytes the checksum covers.
        d.updateCheckSum();
        eeprom.write(slot * 128, d.bytes(), 128);
    }
};

TEST_F(SettingsFixture, loadsTheNewestValidSlot)
{
    // Slots 2 and 3 tie at sequence 9 and the lower one wins, hence 31000 below. Slot 4 claims 12
    // but fails its checksum and is passed over. The next commit goes to the slot after the loaded
    // one, which is 3.
    putSlot(1, 7, 30000);
    putSlot(2, 9, 31000);
    putSlot(3, 9, 32000); // equal sequence: the lower slot stays
    unsigned char bad[128] = {1, 12};
    eeprom.write(4 * 128, bad, 128); // a newer sequence with a bad checksum
    Settings settings(nullptr, 0, &eeprom, 0, 8 * 128);
    // Has to exist before init(), since the messages are written during the load.
    LogCapture log;
    settings.init();
    EXPECT_TRUE(log.contains("Starting Settings Driver..."));
    EXPECT_FALSE(log.contains("Using default settings"));
    EXPECT_EQ(settings.data().sequence(), 9);
    EXPECT_EQ(settings.getInt(TAG_ENC_PER_IN, AXIS_X), 31000);
    EXPECT_EQ(settings.nextSlot(), 3u);
    EXPECT_EQ(Machine::instance(), settings.machine());
    EXPECT_EQ(Locale::instance(), settings.locale());
}

TEST_F(SettingsFixture, emptyStoreTakesDefaultsAndCommitsAroundTheRing)
{
    // Three slots from address 256. Commits go round slots 1 and 2 and leave slot 0 out.
    Settings settings(nullptr, 0, &eeprom, 256, 3 * 128);
    LogCapture log;
    settings.init();
    EXPECT_TRUE(log.contains("Using default settings"));
    EXPECT_EQ(settings.data().sequence(), 0);
    EXPECT_EQ(settings.nextSlot(), 1u);
    settings.commit(); // slot 1, sequence 1
    settings.commit(); // slot 2, sequence 2, the ring wraps to slot 1
    EXPECT_EQ(settings.nextSlot(), 1u);
    unsigned char seq = 0;
    // The sequence is the second byte of a record, so this is slot 2 of the area that starts at
    // 256.
    eeprom.read(256 + 2 * 128 + 1, &seq, 1);
    EXPECT_EQ(seq, 2);
    EXPECT_TRUE(settings.load(false));
    EXPECT_EQ(settings.data().sequence(), 2);
}

TEST_F(SettingsFixture, sequenceWrapsFrom255To1)
{
    putSlot(1, 255);
    Settings settings(nullptr, 0, &eeprom, 0, 4 * 128);
    settings.init();
    ASSERT_EQ(settings.data().sequence(), 255);
    // After 255 comes 1 and not 0; zero is the sequence found in slot 0 after commitCal() below.
    settings.commit();
    unsigned char seq = 0;
    eeprom.read(2 * 128 + 1, &seq, 1);
    EXPECT_EQ(seq, 1);
    settings.commitCal();
    eeprom.read(1, &seq, 1);
    EXPECT_EQ(seq, 0);
    // Without commitCal() this would be 3, the slot after the one just written; it sends the ring
    // back to its start.
    EXPECT_EQ(settings.nextSlot(), 1u);
}

TEST_F(SettingsFixture, textFormsAndListeners)
{
    Settings settings(nullptr, 0, &eeprom, 0, 2 * 128);
    settings.init();
    EXPECT_STREQ(settings.get(TAG_OPTION_6, AXIS_NONE), "50");
    EXPECT_STREQ(settings.get(TAG_ENC_PER_IN, AXIS_Y), "6580");
    // As text a fixed-point value appears as its raw number, not as 0.15.
    EXPECT_STREQ(settings.get(TAG_Y_EDGE_OFFSET, AXIS_NONE), "4915");
    settings.set(TAG_X_ENC_ADJ, "-5", AXIS_NONE);
    EXPECT_STREQ(settings.get(TAG_X_ENC_ADJ, AXIS_NONE), "-5");
    settings.set(TAG_SURFACE_OFFSET, "0.25", AXIS_NONE);
    EXPECT_EQ(settings.getFloat(TAG_SURFACE_OFFSET, AXIS_NONE), 0.25f);

    static const tagSettingsEnum tags[] = {TAG_ENC_PER_IN, TAG_SURFACE_OFFSET, TAG_END};
    Recorder recorder(tags);
    // Registering replays the current values at once: four axes for TAG_ENC_PER_IN and one call
    // for TAG_SURFACE_OFFSET make five. A second entry in the list would have made it ten.
    Settings::registerUpdate(&recorder);
    Settings::registerUpdate(&recorder); // listed once
    ASSERT_EQ(recorder.calls.size(), 5u);
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(recorder.calls[a].tag, TAG_ENC_PER_IN);
        EXPECT_EQ(recorder.calls[a].axis, Axis(a));
    }
    // The listener gets the stored figure; the adjustment of -5 set above is not included.
    EXPECT_EQ(recorder.calls[1].value, 38400);
    EXPECT_EQ(recorder.calls[4].tag, TAG_SURFACE_OFFSET);
    EXPECT_EQ(recorder.calls[4].axis, AXIS_NONE);
    EXPECT_EQ(recorder.calls[4].value, 0.25);

    recorder.calls.clear();
    EXPECT_FALSE(settings.set(TAG_ENC_PER_IN, 4999, AXIS_X)); // refused: nobody told
    EXPECT_TRUE(settings.set(TAG_ENC_PER_IN, 7000, AXIS_Y));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].axis, AXIS_Y);

    // The locale follows its settings.
    EXPECT_TRUE(settings.set(TAG_SEPARATOR, 2, AXIS_NONE));
    EXPECT_EQ(settings.locale()->getSeparator(), ',');
    // The list is static and the recorder is a local object, so it is taken out before it goes.
    Settings::deregisterUpdate(&recorder);
}

TEST(Settings, listenerWithoutTagsCannotRegister)
{
    Recorder recorder(nullptr);
    unsigned before = Settings::updateList().count();
    Settings::registerUpdate(&recorder);
    // Compared with the count before, since other listeners may be on the shared list.
    EXPECT_EQ(Settings::updateList().count(), before);
}

} // namespace
