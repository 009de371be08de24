// The number syntax of SVG path data and point lists: an optional sign, digits
// with an optional decimal point, an optional exponent; always read whole, as
// the longest text of that form. Shared by the path reader, the point-list
// reader and the input guard that counts the numbers of a file.
#pragma once

#include <QStringView>

class SvgNumberScanner {
public:
    explicit SvgNumberScanner(QStringView text) : _text(text) {}

    // Reads the number at the position and moves past it. False, with the
    // position unchanged, when no number starts there. `value` is set only
    // when the text reads as a finite double; `finite` tells which (a number
    // such as 1e999 has the number's form but no finite value).
    bool number(double* value, bool* finite);
    // Skips what may stand between two arguments: white space, at most one
    // comma, white space.
    void separator();
    // Skips white space only.
    void whiteSpace();
    // An arc flag: one character 0 or 1, no separator needed after it.
    bool flag(int* value);

    bool atEnd() const { return _pos >= _text.size(); }
    QChar peek() const { return _text[_pos]; }
    void advance() { ++_pos; }
    qsizetype position() const { return _pos; }
    void setPosition(qsizetype pos) { _pos = pos; }
    QStringView text() const { return _text; }

    // The length of the number at the position (0 when none starts there),
    // without converting it.
    qsizetype numberLength() const;

    static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

private:
    QStringView _text;
    qsizetype _pos = 0;
};
