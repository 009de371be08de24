// A firmware mutex under emulation: pend and post succeed at once and
// exclude nothing; all firmware runs on the emulator's one thread.
#pragma once

class OSMutex {
public:
    // The name is kept, not copied.
    OSMutex(const char* name, bool flag);
    ~OSMutex();
    OSMutex(const OSMutex&) = delete;
    OSMutex& operator=(const OSMutex&) = delete;

    bool init() { return true; }
    // 0 is success.
    int pend(unsigned /*timeout*/, bool /*flag*/) { return 0; }
    int post() { return 0; }

    const char* name() const { return _name; }

private:
    const char* _name;
    bool _flag;
    int* _handle; // the slot a real OS would fill
};
