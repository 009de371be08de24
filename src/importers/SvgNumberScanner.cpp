// The number syntax of SVG path data and point lists.
#include "importers/SvgNumberScanner.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Measures and converts numbers at a cursor over a text view. number() has numberLength() find the
// extent first, then converts just those characters and moves the cursor by that length. The
// separator and flag readers move the same cursor, so calls must follow the order of the arguments
// in the text.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

qsizetype SvgNumberScanner::numberLength() const
{
    const qsizetype n = _text.size();
    qsizetype i = _pos;
    if (i < n && (_text[i] == u'+' || _text[i] == u'-'))
        ++i;
    const qsizetype intStart = i;
    while (i < n && isDigit(_text[i]))
        ++i;
    const bool intDigits = i > intStart;
    bool fracDigits = false;
    // A point counts only with a digit after it: "5." has length 1, and "1.5.5" reads as 1.5, then
    // .5.
    if (i + 1 < n && _text[i] == u'.' && isDigit(_text[i + 1])) {
        i += 1;
        while (i < n && isDigit(_text[i]))
            ++i;
        fracDigits = true;
    }
    if (!intDigits && !fracDigits)
        return 0;
    // The exponent belongs to the number only when digits follow it.
    if (i < n && (_text[i] == u'e' || _text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (_text[j] == u'+' || _text[j] == u'-'))
            ++j;
        if (j < n && isDigit(_text[j])) {
            while (j < n && isDigit(_text[j]))
                ++j;
            i = j;
        }
    }
    return i - _pos;
}

bool SvgNumberScanner::number(double* value, bool* finite)
{
    const qsizetype len = numberLength();
    if (len == 0)
        return false;
    // The characters are ASCII by the form just matched; from_chars takes no
    // leading plus and is independent of the locale.
    char small[64];
    std::string large;
    char* buf = small;
    // Text of 64 characters or more goes to the heap, so long digit runs cannot overrun the stack
    // buffer.
    if (len >= qsizetype(sizeof small)) {
        large.resize(size_t(len) + 1);
        buf = large.data();
    }
    qsizetype k = 0;
    for (qsizetype i = 0; i < len; ++i) {
        const char ch = char(_text[_pos + i].unicode());
        if (i == 0 && ch == '+')
            continue;
        buf[k++] = ch;
    }
    double v = 0;
    const auto result = std::from_chars(buf, buf + k, v);
    const bool ok = result.ec == std::errc() && std::isfinite(v);
    if (finite)
        *finite = ok;
    if (ok && value)
        *value = v;
    // The cursor moves even when the value is not finite; *value is then left unwritten, so
    // callers need the finite result.
    _pos += len;
    return true;
}

void SvgNumberScanner::whiteSpace()
{
    while (_pos < _text.size() && isSpace(_text[_pos]))
        ++_pos;
}

void SvgNumberScanner::separator()
{
    whiteSpace();
    // A second comma stays unread, so in "1,,2" the next number() fails.
    if (_pos < _text.size() && _text[_pos] == u',') {
        ++_pos;
        whiteSpace();
    }
}

bool SvgNumberScanner::flag(int* value)
{
    if (_pos >= _text.size())
        return false;
    const QChar c = _text[_pos];
    // Taking one character lets "0110" give flags 0 and 1, then the number 10.
    if (c != u'0' && c != u'1')
        return false;
    *value = c == u'1' ? 1 : 0;
    ++_pos;
    return true;
}
