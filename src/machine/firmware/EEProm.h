// The machine's 2048-byte EEPROM, where the settings record's slots lie. In
// the application it starts zeroed and is never persisted.
#pragma once

#include "machine/firmware/AbstractDriver.h"
#include "machine/firmware/OSMutex.h"

class EEProm : public AbstractDriver {
public:
    static constexpr unsigned SIZE = 2048;

    EEProm(InitRegistry* registry, unsigned priority);
    ~EEProm() override;
    static EEProm* instance() { return s_instance; }

    // Prepares the mutex and becomes the instance.
    bool init() override;
    // Copy len bytes from or to pos; an access that does not lie wholly
    // inside the store does nothing and reports 0 bytes.
    unsigned read(unsigned pos, unsigned char* dst, unsigned len);
    unsigned write(unsigned pos, const unsigned char* src, unsigned len);

private:
    static bool _inside(unsigned pos, unsigned len) { return pos <= SIZE && len <= SIZE - pos; }

    OSMutex _mutex{"eeprom", false};
    unsigned char _store[SIZE] = {};
    static inline EEProm* s_instance = nullptr;
};
