// A firmware counting semaphore under emulation: pend and post succeed at
// once, nothing is counted.
#pragma once

class OSSem {
public:
    explicit OSSem(const char*) {}
    ~OSSem() {}
    OSSem(const OSSem&) = delete;
    OSSem& operator=(const OSSem&) = delete;

    bool init(unsigned, unsigned) { return true; }
    // 0 is success.
    int pend(unsigned, bool) { return 0; }
    int post() { return 0; }
};
