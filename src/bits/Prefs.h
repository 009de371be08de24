// The program's preference record: the default bit that new boards take as
// their pattern and roughing bit. The application entry sets it from the bit
// manager once the caches exist.
#pragma once

class Bit;

struct Prefs {
    Bit* selBit = nullptr; // not owned: the bit manager holds it
};

extern Prefs prefs;
