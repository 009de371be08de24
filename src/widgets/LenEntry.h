// The length-entry machine: takes a typed length (whole, fraction, mixed
// number or decimal, optionally negative) one character at a time, keeping
// its parts as integers and echoing what it accepted, with backspace.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LEN_FLAG_INIT = 0x01,
    LEN_FLAG_NEGATIVE = 0x02,
    LEN_FLAG_ALLOW_NEGATIVE = 0x04,
    // Set by a mode switch and when backspace removes the last digit of the
    // current number; cleared when a digit is taken.
    LEN_FLAG_EMPTY = 0x08,
};

enum { LEN_BACKSPACE = 8, LEN_TEXT_MAX = 20 };

typedef struct lenEntry_t {
    int* current;      // the number digits go into: whole, numerator or denominator
    int whole;         // whole part, or the whole part carried over
    int wholeLimit;    // largest whole part accepted
    int numerator;     // numerator (modes 1, 2) or decimal digits as an integer (mode 3)
    int decimalLimit;  // 10 to the power of the allowed decimal places
    int denominator;   // denominator (mode 2) or 10^digits typed (mode 3); 0 when none
    int fractionLimit; // largest numerator or denominator accepted
    char text[LEN_TEXT_MAX + 1];
    uint8_t length;
    uint8_t mode;     // 0 whole, 1 numerator after a whole, 2 denominator, 3 decimals
    uint8_t prevMode; // mode before the last switch, for backspace
    uint8_t flags;
} lenEntry_t;

// Starts an empty entry (text "0"); keeps the upper four flag bits. Returns the flags.
uint8_t len_init(lenEntry_t* entry, int wholeLimit, int fractionLimit, int decimals, int allowNegative);
// 0 when the character was taken or quietly dropped, 1 when it is rejected
// (the text is then as before). 8 is backspace.
int len_process(lenEntry_t* entry, int ch);
// The digit step of modes 0 to 2 for the character stored at the text's end:
// 0 when consumed, 1 when it is no digit for this field.
int get_wholeNum(lenEntry_t* entry);
// The same for decimal digits (backspace and digits of mode 3).
int get_decimal(lenEntry_t* entry);
void len_newMode(lenEntry_t* entry, int mode);
float len_float(const lenEntry_t* entry);
// 1 when complete: a denominator, or no numerator waiting for one.
int len_isValid(const lenEntry_t* entry);
const char* len_str(const lenEntry_t* entry);

#ifdef __cplusplus
}
#endif
