// The settings driver: keeps the live settings record, loads it from the
// newest valid slot of a ring in the EEPROM and saves it to the next one
// (slot 0 holds the factory calibration), and tells the listeners the
// values of the tags they list.
#pragma once

#include "machine/firmware/AbstractDriver.h"
#include "machine/firmware/LinkedListStack.h"
#include "machine/firmware/SettingsData.h"
#include "machine/firmware/SettingsUpdate.h"

class EEProm;
class Locale;
class Machine;

class Settings : public AbstractDriver {
public:
    static constexpr unsigned MAX_SLOTS = 511;

    Settings(InitRegistry* registry, unsigned priority, EEProm* eeprom, unsigned short start, unsigned short size);
    ~Settings() override;
    static Settings* instance() { return s_instance; }

    // Becomes the instance, creates the machine model and the locale, and
    // loads the record.
    bool init() override;
    // Loads the newest valid slot (or the defaults); with `useDefaults`
    // takes the defaults even when a slot was found, keeping its sequence.
    // True when a valid slot was found or `useDefaults` is set.
    virtual bool load(bool useDefaults);
    // Saves to the next slot of the ring with the next sequence.
    void commit();
    // Saves to the calibration slot.
    void commitCal();

    // Set a field and, when accepted, tell its listeners.
    bool set(tagSettingsEnum tag, int value, Axis axis);
    bool set(tagSettingsEnum tag, float value, Axis axis);
    // Base 10 text, as an integer or as a float by the field's type.
    void set(tagSettingsEnum tag, const char* text, Axis axis);
    // The value as text in one shared buffer that the next call overwrites;
    // fixed-point fields as their raw integer.
    const char* get(tagSettingsEnum tag, Axis axis) const;
    int getInt(tagSettingsEnum tag, Axis axis) const { return _data.getInt(tag, axis); }
    float getFloat(tagSettingsEnum tag, Axis axis) const { return _data.getFloat(tag, axis); }
    int getType(tagSettingsEnum tag) const { return SettingsData::getType(tag) & ~SettingsData::TYPE_FIXED; }

    const SettingsData& data() const { return _data; }
    bool loaded() const { return _loaded; }
    unsigned nextSlot() const { return _nextSlot; }
    unsigned slotCount() const { return _slots; }
    Machine* machine() const { return _machine; }
    Locale* locale() const { return _locale; }

    // The listeners, newest first. A listener is told all its tags' values
    // when it registers while a Settings exists.
    static void registerUpdate(SettingsUpdate* listener);
    static void deregisterUpdate(SettingsUpdate* listener);
    static const LinkedListStack& updateList() { return _updateList; }

    // Announces every tag of the listeners from `first` along the list.
    void _callUpdateList(SettingsUpdate* first) const;
    // Tells the tag's listeners a value without changing the record.
    void _callFieldUpdates(tagSettingsEnum tag, int value, Axis axis) const;
    void _callFieldUpdates(tagSettingsEnum tag, float value, Axis axis) const;

private:
    void _announce(SettingsUpdate* listener) const;
    bool _readSlot(unsigned slot, unsigned char* dst, unsigned len, unsigned offset = 0);
    void _writeSlot(unsigned slot);

    Machine* _machine = nullptr;
    Locale* _locale = nullptr;
    EEProm* _eeprom;
    SettingsData _data;
    unsigned short _start;
    unsigned short _size;
    unsigned short _slots;
    unsigned short _nextSlot = 1;
    bool _loaded = false;

    static inline Settings* s_instance = nullptr;
    static inline LinkedListStack _updateList;
};
