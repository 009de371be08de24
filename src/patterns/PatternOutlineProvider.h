// Where the pattern body gets outlines it cannot make itself: reading an
// outline record and generating the glyph outlines of a text. The curve layer
// installs its implementation when the program starts; without one, text and
// vector reliefs fail with a clear error.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class Fio;
class PatternOutline;

class PatternOutlineProvider {
public:
    virtual ~PatternOutlineProvider();

    // Reads an outline record; null with the stream's error set on failure.
    virtual PatternOutline* load(Fio* fio) = 0;
    // The glyph outlines of a text in a font, made on the glyph generator's
    // thread and waited for; null when the text yields nothing.
    virtual PatternOutline* generateGlyphs(const QString& text, const QList<QPoint>& offsets,
                                           const QString& family, int pointSize, int weight,
                                           const QString& style, bool underline, bool strikeOut, int align,
                                           int arcDegrees) = 0;

    // The process-wide provider, not owned; null removes it.
    static void install(PatternOutlineProvider* provider);
    static PatternOutlineProvider* installed();
    // The error text of a text or vector relief part read without a provider.
    static QString missingText();
};
