/*
 * Keeps the EEPROM contents in an in-memory array; read and write check range and pointer before
 * taking the mutex, so a refused access returns without ever holding it.
 */
#include "machine/firmware/EEProm.h"

#include <cstring>

EEProm::EEProm(InitRegistry* registry, unsigned priority) : AbstractDriver(registry, priority) {}

EEProm::~EEProm()
{
    // A later init() of another EEProm replaces the instance, so only the current holder may clear
    // it.
    if (s_instance == this)
        s_instance = nullptr;
}

bool EEProm::init()
{
    _mutex.init();
    s_instance = this;
    return true;
}

unsigned EEProm::read(unsigned pos, unsigned char* dst, unsigned len)
{
    if (!_inside(pos, len) || (!dst && len))
        return 0;
    _mutex.pend(0, false);
    if (len)
        std::memcpy(dst, _store + pos, len);
    _mutex.post();
    return len;
}

unsigned EEProm::write(unsigned pos, const unsigned char* src, unsigned len)
{
    if (!_inside(pos, len) || (!src && len))
        return 0;
    _mutex.pend(0, false);
    if (len)
        std::memcpy(_store + pos, src, len);
    _mutex.post();
    return len;
}
