#include "machine/firmware/Settings.h"

#include "machine/firmware/EEProm.h"
#include "machine/firmware/Locale.h"
#include "machine/firmware/Machine.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {
bool isFloatField(tagSettingsEnum tag)
{
    return (SettingsData::getType(tag) & SettingsData::TYPE_BASE_MASK) == SettingsData::TYPE_FLOAT;
}

bool isPerAxis(tagSettingsEnum tag) { return SettingsData::getType(tag) & SettingsData::TYPE_PER_AXIS; }

template<class V>
void tellListeners(const LinkedListStack& list, tagSettingsEnum tag, V value, Axis axis)
{
    for (auto* l = static_cast<SettingsUpdate*>(list.head()); l; l = static_cast<SettingsUpdate*>(l->getNext()))
        for (const tagSettingsEnum* t = l->tags(); t && *t != TAG_END; ++t)
            if (*t == tag)
                l->_settingsChange(tag, value, axis);
}
} // namespace

SettingsUpdate::~SettingsUpdate() { Settings::deregisterUpdate(this); }

bool SettingsUpdate::listens(tagSettingsEnum tag) const
{
    for (const tagSettingsEnum* t = _tags; t && *t != TAG_END; ++t)
        if (*t == tag)
            return true;
    return false;
}

Settings::Settings(InitRegistry* registry, unsigned priority, EEProm* eeprom, unsigned short start,
                   unsigned short size)
    : AbstractDriver(registry, priority), _eeprom(eeprom), _start(start), _size(size),
      _slots(static_cast<unsigned short>(qMin<unsigned>(size / SettingsData::SIZE, MAX_SLOTS)))
{
}

Settings::~Settings()
{
    delete _locale;
    delete _machine;
    if (s_instance == this)
        s_instance = nullptr;
}

bool Settings::init()
{
    if (_loaded)
        return true;
    qInfo("Starting Settings Driver...");
    s_instance = this;
    _machine = new Machine;
    _locale = new Locale;
    if (!load(false))
        qInfo("Using default settings");
    return true;
}

bool Settings::_readSlot(unsigned slot, unsigned char* dst, unsigned len, unsigned offset)
{
    return _eeprom && _eeprom->read(_start + slot * SettingsData::SIZE + offset, dst, len) == len;
}

void Settings::_writeSlot(unsigned slot)
{
    if (_eeprom)
        _eeprom->write(_start + slot * SettingsData::SIZE, _data.bytes(), SettingsData::SIZE);
}

bool Settings::load(bool useDefaults)
{
    qInfo("Settings: load");
    bool result = useDefaults;
    bool found = false;
    bool reread = false;
    unsigned bestSequence = 0;
    unsigned best = 0;
    for (unsigned i = 0; i < _slots; ++i) {
        unsigned char sequence = 0;
        if (!_readSlot(i, &sequence, 1, SettingsData::SEQUENCE_OFFSET))
            continue;
        if (found && bestSequence >= sequence)
            continue;
        // A slot that cannot be read whole is as bad as one that fails the
        // checks.
        if (_readSlot(i, _data.bytes(), SettingsData::SIZE) && _data.ok()) {
            found = true;
            bestSequence = sequence;
            best = i;
            reread = false;
        } else if (found) {
            reread = true;
        }
    }
    if (found) {
        if (reread)
            _readSlot(best, _data.bytes(), SettingsData::SIZE);
        _nextSlot = static_cast<unsigned short>(best + 1 >= _slots ? 1 : best + 1);
        if (useDefaults) {
            qInfo("Settings: use default");
            _data.setDefaults(static_cast<unsigned char>(bestSequence));
        }
        result = true;
    } else {
        if (_slots)
            qInfo("Settings: use default");
        _data.setDefaults(0);
    }
    _loaded = true;
    _callUpdateList(static_cast<SettingsUpdate*>(_updateList.head()));
    return result;
}

void Settings::commit()
{
    if (!_loaded || !_slots)
        return;
    _data.setSequence(_data.sequence() == 255 ? 1 : _data.sequence() + 1);
    _data.updateCheckSum();
    _writeSlot(_nextSlot);
    _nextSlot = static_cast<unsigned short>(_nextSlot + 1 >= _slots ? 1 : _nextSlot + 1);
}

void Settings::commitCal()
{
    if (!_loaded || !_slots)
        return;
    _data.setSequence(0);
    _data.updateCheckSum();
    _writeSlot(0);
    _nextSlot = 1;
}

bool Settings::set(tagSettingsEnum tag, int value, Axis axis)
{
    if (!_data.set(tag, value, axis))
        return false;
    if (isFloatField(tag))
        _callFieldUpdates(tag, float(value), axis);
    else
        _callFieldUpdates(tag, value, axis);
    return true;
}

bool Settings::set(tagSettingsEnum tag, float value, Axis axis)
{
    if (!_data.set(tag, value, axis))
        return false;
    _callFieldUpdates(tag, value, axis);
    return true;
}

void Settings::set(tagSettingsEnum tag, const char* text, Axis axis)
{
    if (!text)
        return;
    if (isFloatField(tag))
        set(tag, float(std::atof(text)), axis);
    else if (SettingsData::getType(tag) & SettingsData::TYPE_UNSIGNED)
        set(tag, int(std::strtoul(text, nullptr, 10)), axis);
    else
        set(tag, int(std::strtol(text, nullptr, 10)), axis);
}

const char* Settings::get(tagSettingsEnum tag, Axis axis) const
{
    static char text[32];
    int type = SettingsData::getType(tag);
    int base = type & SettingsData::TYPE_BASE_MASK;
    bool isUnsigned = type & SettingsData::TYPE_UNSIGNED;
    if (base == SettingsData::TYPE_FLOAT)
        std::snprintf(text, sizeof text, "%f", double(_data.getFloat(tag, axis)));
    else if (isUnsigned && (base == SettingsData::TYPE_16 || base == SettingsData::TYPE_32))
        std::snprintf(text, sizeof text, "%u", unsigned(_data.getInt(tag, axis)));
    else
        std::snprintf(text, sizeof text, "%d", _data.getInt(tag, axis));
    return text;
}

void Settings::_announce(SettingsUpdate* listener) const
{
    for (const tagSettingsEnum* t = listener->tags(); t && *t != TAG_END; ++t) {
        int axes = isPerAxis(*t) ? AXIS_COUNT : 1;
        for (int a = 0; a < axes; ++a) {
            Axis axis = isPerAxis(*t) ? Axis(a) : AXIS_NONE;
            if (isFloatField(*t))
                listener->_settingsChange(*t, _data.getFloat(*t, axis), axis);
            else
                listener->_settingsChange(*t, _data.getInt(*t, axis), axis);
        }
    }
}

void Settings::_callUpdateList(SettingsUpdate* first) const
{
    for (SettingsUpdate* l = first; l; l = static_cast<SettingsUpdate*>(l->getNext()))
        _announce(l);
}

void Settings::_callFieldUpdates(tagSettingsEnum tag, int value, Axis axis) const
{
    tellListeners(_updateList, tag, value, axis);
}

void Settings::_callFieldUpdates(tagSettingsEnum tag, float value, Axis axis) const
{
    tellListeners(_updateList, tag, value, axis);
}

void Settings::registerUpdate(SettingsUpdate* listener)
{
    if (!listener || !listener->tags() || _updateList.contains(listener))
        return;
    if (s_instance)
        s_instance->_announce(listener);
    _updateList.push(listener);
}

void Settings::deregisterUpdate(SettingsUpdate* listener)
{
    if (listener)
        _updateList.remove(listener);
}
