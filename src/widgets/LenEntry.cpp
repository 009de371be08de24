// The length-entry machine behind every length field.
#include "widgets/LenEntry.h"

#include <string.h>

namespace {

// Parses a length one character at a time. len_process writes the character at the end of the text
// and offers it to get_wholeNum or get_decimal; what they decline is treated as a separator, which
// changes the mode through len_newMode, and undoSwitch reverses that on backspace. A character
// counts only once length has moved past it. The entry must be set up by len_init, and since
// current points into the entry itself, a plain copy would still point at the original.
bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

void terminate(lenEntry_t* e)
{
    e->text[e->length] = '\0';
}

// Must follow every change of mode, or digits would go into the wrong number. Decimals share the
// numerator with mode 1.
void setCurrent(lenEntry_t* e)
{
    switch (e->mode) {
    case 1:
    case 3: e->current = &e->numerator; break;
    case 2: e->current = &e->denominator; break;
    default: e->current = &e->whole; break;
    }
}

// A separator typed: it stays in the text and the next number starts.
void switchMode(lenEntry_t* e, int mode)
{
    ++e->length;
    len_newMode(e, mode);
}

// Changes at most one character and looks only at the accepted text.
void replaceFirst(lenEntry_t* e, char from, char to)
{
    for (int i = 0; i < e->length; ++i) {
        if (e->text[i] == from) {
            e->text[i] = to;
            return;
        }
    }
}

// Backspace right after a separator (or after the current number lost its
// last digit) takes the separator away and returns to the number before it.
void undoSwitch(lenEntry_t* e)
{
    if (e->length == 0) {
        e->flags &= ~LEN_FLAG_EMPTY;
        return;
    }
    --e->length;
    switch (e->prevMode) {
    case 1: e->mode = 1; break;
    case 2:
        if (e->mode == 2) {
            // Turns 3 4/ back into 3/4: the parts move one place down, so whole 3 and numerator 4
            // become numerator 3 and denominator 4.
            replaceFirst(e, ' ', '/');
            e->denominator = e->numerator;
            e->numerator = e->whole;
            e->whole = 0;
        }
        e->mode = 2;
        break;
    case 3: {
        replaceFirst(e, ' ', '.');
        const char* point = static_cast<const char*>(memchr(e->text, '.', e->length));
        // The denominator was cleared by the switch and is rebuilt from the text: 1.25 has length
        // 4 and its point at index 1, so two digits give 100.
        int digits = point ? int(e->length - (point - e->text) - 1) : 0;
        e->denominator = 1;
        while (digits-- > 0)
            e->denominator *= 10;
        e->mode = 3;
        break;
    }
    default:
        if (e->mode == 2) {
            // In 3/ the 3 had been moved to the numerator; it becomes the whole part again.
            e->whole = e->numerator;
            e->numerator = 0;
        }
        e->mode = 0;
        break;
    }
    setCurrent(e);
    // Only one earlier mode is remembered. Zero is right here, as the number returned to was
    // itself started from the whole part or is the whole part.
    e->prevMode = 0;
    e->flags &= ~LEN_FLAG_EMPTY;
}

} // namespace

extern "C" {

// The flags are read before they are written, so they need a defined value beforehand. The limits
// must stay below a tenth of the int range, because a digit is appended before it is compared, and
// decimals must be small enough for its power of ten to fit an int.
uint8_t len_init(lenEntry_t* e, int wholeLimit, int fractionLimit, int decimals, int allowNegative)
{
    e->text[0] = '0';
    e->text[1] = '\0';
    e->length = 1;
    e->mode = 0;
    e->prevMode = 0;
    e->whole = e->numerator = e->denominator = 0;
    e->current = &e->whole;
    e->wholeLimit = wholeLimit;
    e->fractionLimit = fractionLimit;
    e->decimalLimit = 1;
    for (int i = 0; i < decimals; ++i)
        e->decimalLimit *= 10;
    e->flags = uint8_t((e->flags & 0xF0) | LEN_FLAG_INIT | (allowNegative ? LEN_FLAG_ALLOW_NEGATIVE : 0));
    return e->flags;
}

void len_newMode(lenEntry_t* e, int mode)
{
    e->flags |= LEN_FLAG_EMPTY;
    // Has to be saved before mode is overwritten.
    e->prevMode = e->mode;
    e->mode = uint8_t(mode);
    setCurrent(e);
}

int get_wholeNum(lenEntry_t* e)
{
    const int c = static_cast<unsigned char>(e->text[e->length]);
    if (c == LEN_BACKSPACE) {
        --e->length;
        // A value of one digit means the number is now used up, so the next backspace removes the
        // separator.
        const int before = *e->current;
        *e->current /= 10;
        if (before >= -9 && before <= 9)
            e->flags |= LEN_FLAG_EMPTY;
        else
            e->flags &= ~LEN_FLAG_EMPTY;
        return 0;
    }
    // A leading zero after a separator is declined; with the empty flag still set, len_process
    // then drops it quietly.
    if (isDigit(c) && !(c == '0' && (e->flags & LEN_FLAG_EMPTY))) {
        *e->current = *e->current * 10 + (c - '0');
        ++e->length;
        // With a limit of 100 and 12 entered, a 5 makes 125, which is divided back to 12 and its
        // character given up.
        const int limit = e->mode == 0 ? e->wholeLimit : e->fractionLimit;
        if (*e->current > limit) { // beyond the limit the digit is dropped
            *e->current /= 10;
            --e->length;
        }
        e->flags &= ~LEN_FLAG_EMPTY;
        return 0;
    }
    return 1;
}

// Numerator and denominator grow together, so zeros after the point count: 05 is first 0/10, then
// 5/100.
int get_decimal(lenEntry_t* e)
{
    const int c = static_cast<unsigned char>(e->text[e->length]);
    if (c == LEN_BACKSPACE) {
        --e->length;
        const int before = e->denominator;
        e->numerator /= 10;
        e->denominator /= 10;
        // A denominator of 10 means one digit was left, so none remains now.
        if (before >= 10 && before <= 19) {
            e->denominator = 0;
            e->flags |= LEN_FLAG_EMPTY;
        } else {
            e->flags &= ~LEN_FLAG_EMPTY;
        }
        return 0;
    }
    if (isDigit(c)) {
        const int num = e->numerator, den = e->denominator;
        e->numerator = num * 10 + (c - '0');
        ++e->length;
        // The first digit starts at 10 outright, since multiplying the initial 0 would stay 0.
        e->denominator = (e->flags & LEN_FLAG_EMPTY) ? 10 : den * 10;
        if (e->denominator > e->decimalLimit) { // more decimals than allowed: dropped
            e->numerator = num;
            e->denominator = den;
            --e->length;
        }
        e->flags &= ~LEN_FLAG_EMPTY;
        return 0;
    }
    return 1;
}

int len_process(lenEntry_t* e, int ch)
{
    if (ch == LEN_BACKSPACE && e->length == 1) {
        // Back to an empty entry. Everything goes, so that a lone minus or
        // slash removed this way leaves no sign or mode behind.
        const uint8_t keep = e->flags & (0xF0 | LEN_FLAG_INIT | LEN_FLAG_ALLOW_NEGATIVE);
        e->text[0] = '0';
        e->length = 1;
        e->whole = e->numerator = e->denominator = 0;
        e->mode = e->prevMode = 0;
        e->current = &e->whole;
        e->flags = keep;
        terminate(e);
        return 0;
    }
    // Checked before the digit steps, because there is no digit left to remove, only a separator.
    if (ch == LEN_BACKSPACE && (e->flags & LEN_FLAG_EMPTY)) {
        undoSwitch(e);
        terminate(e);
        return 0;
    }
    if (e->length == 1 && e->text[0] == '0' && ch != LEN_BACKSPACE)
        e->length = 0; // the typed character replaces the lone zero
    if (ch != LEN_BACKSPACE && e->length >= LEN_TEXT_MAX)
        return 1; // the text is full
    if (ch == LEN_BACKSPACE && e->length == 0)
        return 0;
    // Stored provisionally: the steps below read it from here, and terminate overwrites it if
    // length does not move.
    e->text[e->length] = char(ch);

    // Only a first minus is a sign; after a whole number it separates the fraction.
    if (e->mode == 0 && ch == '-' && e->length == 0 && (e->flags & LEN_FLAG_ALLOW_NEGATIVE)) {
        e->flags |= LEN_FLAG_NEGATIVE;
        e->length = 1;
        terminate(e);
        return 0;
    }

    if (e->mode <= 2) {
        if (get_wholeNum(e) == 0) {
            terminate(e);
            return 0;
        }
        // A second separator in a row, such as the last slash of 3//, ends here.
        if (e->flags & LEN_FLAG_EMPTY) {
            terminate(e); // dropped quietly
            return 0;
        }
        switch (e->mode) {
        case 0:
            if (ch == ' ' || ch == '-') {
                e->text[e->length] = ' '; // 1-3/4 is written 1 3/4
                switchMode(e, 1);
            } else if (ch == '.') {
                switchMode(e, 3);
            } else if (ch == '/') {
                // The number typed so far proves to be a numerator: for 3/4 the 3 moves over and
                // whole becomes 0.
                e->numerator = e->whole;
                e->whole = 0;
                switchMode(e, 2);
            } else {
                terminate(e);
                return 1;
            }
            break;
        case 1:
            if (ch != '/') {
                terminate(e);
                return 1;
            }
            switchMode(e, 2);
            break;
        default:
            // Possible only while whole is 0: 3/4/8 is read as 3 4/8, but a mixed number has no
            // room for another part.
            if (ch != '/' || e->whole != 0) {
                terminate(e);
                return 1;
            }
            // a/b typed with another slash becomes the mixed number a b/
            e->whole = e->numerator;
            e->numerator = e->denominator;
            e->denominator = 0;
            replaceFirst(e, '/', ' ');
            switchMode(e, 2);
            break;
        }
        terminate(e);
        return 0;
    }

    // Mode 3: decimal digits.
    if (get_decimal(e) == 0) {
        terminate(e);
        return 0;
    }
    if (e->flags & LEN_FLAG_EMPTY) {
        terminate(e);
        return 0;
    }
    if (ch == '/') {
        // a.b typed with a slash becomes the mixed number a b/
        e->denominator = 0;
        replaceFirst(e, '.', ' ');
        switchMode(e, 2);
        terminate(e);
        return 0;
    }
    terminate(e);
    return 1;
}

// The sign covers the whole sum, so -1 3/4 gives -1.75. A numerator still without a denominator is
// ignored.
float len_float(const lenEntry_t* e)
{
    float v = float(e->whole);
    if (e->denominator > 0)
        v = float(e->whole) + float(e->numerator) / float(e->denominator);
    return (e->flags & LEN_FLAG_NEGATIVE) ? -v : v;
}

int len_isValid(const lenEntry_t* e)
{
    return (e->denominator != 0 || e->numerator == 0) ? 1 : 0;
}

// Points into the entry, so the text changes with later input.
const char* len_str(const lenEntry_t* e)
{
    return e->text;
}

} // extern "C"
