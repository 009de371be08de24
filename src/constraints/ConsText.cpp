// Formatted numbers of constraint descriptions.
#include "constraints/ConsText.h"

#include "constraints/ConsMath.h"

#include <cstdio>

namespace {
// Formats numbers into one shared buffer, each text placed behind the previous one so that several
// stay readable together. A slot is picked first, and the commit then moves the fill mark past the
// text and its terminator. A returned pointer holds its text only until the ring restarts and
// overwrites that place.
constexpr int ringSize = 512;
constexpr int ringRestart = 480;
char ring[ringSize];
int ringUsed = -1; // unset until the first number

char* slot()
{
    if (ringUsed < 0 || ringUsed >= ringRestart)
        ringUsed = 0;
    return ring + ringUsed;
}

const char* commit(char* at, int written)
{
    const int room = ringSize - ringUsed;
    // snprintf answers the length it wanted, even when it cut the text. With 40 bytes left and 50
    // wanted, 39 count as used, plus the terminator.
    const int used = written < 0 ? 0 : (written >= room ? room - 1 : written);
    ringUsed += used + 1;
    return at;
}
} // namespace

namespace ConsText {

const char* coord(int lock, double value, double scale)
{
    char* at = slot();
    const int room = ringSize - ringUsed;
    const int n = lock < Cons::LockConst ? std::snprintf(at, room, "%d/%.2f", lock, value / scale)
                                         : std::snprintf(at, room, "%.2f", value / scale);
    return commit(at, n);
}

const char* number(const char* format, double value)
{
    char* at = slot();
    const int room = ringSize - ringUsed;
    const int n = std::snprintf(at, room, format, value);
    return commit(at, n);
}

} // namespace ConsText
