// Lays out the lines of a text in one font and writes every glyph's repaired
// outline as the glyph outline text that the font generator turns into
// spline data. Lives for one generation, on the generator thread.
//
// The glyph outline text holds one record per line, fields separated by one
// space; the first field is the record code:
//   55 "line_text"  a line starts (spaces written as underscores)
//   53 x y          the line's start after the alignment shift
//   48 x y          move-to: a contour starts
//   49 x y          line-to
//   50 x y          curve-to: the first control point of a cubic
//   51 x y          curve data: the second control point, then the end point
//   52 0 0          a character ends (after its last glyph)
//   54 x y          the line ends: where the next line starts and the y it is measured from
#pragma once

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRawFont>
#include <QString>

class FontGlyph {
public:
    enum Record {
        MoveTo = 48,
        LineTo = 49,
        CurveTo = 50,
        CurveData = 51,
        CharEnd = 52,
        LineStart = 53,
        LineEnd = 54,
        LineText = 55
    };
    // Alignment codes of the text tool.
    enum Alignment { AlignLeft = 48, AlignRight = 49, AlignCentre = 50 };

    FontGlyph(const QList<QPoint>& offsets, const QString& family, int pointSize, int weight,
              const QString& style, bool underline, bool strikeOut, int alignment, int arcDegrees);
    ~FontGlyph();
    FontGlyph(const FontGlyph&) = delete;
    FontGlyph& operator=(const FontGlyph&) = delete;

    // For each UTF-16 unit of the line, how many glyphs the font draws it with.
    QList<int> glyphCounts(const QString& line) const;
    // The glyph outline text; empty when the font cannot be rendered.
    QString glyphs(const QList<QString>& lines);
    // Whether the font engines render the font at its size: past a pixel size
    // of 65535 (a point size from a damaged record) they hand out a stand-in
    // without a face, which has no outlines and no family name to ask for.
    bool renderable() const { return m_renderable; }

    const QFont& font() const { return m_font; }
    const QRawFont& rawFont() const { return m_rawFont; }
    bool embolden() const { return m_embolden; }
    double emboldenWidth() const { return m_emboldenWidth; }

    // Whether the family (a bracketed foundry suffix dropped) has a bold face.
    static bool familyHasBold(const QString& family);

private:
    QFont m_font;
    QRawFont m_rawFont;
    bool m_renderable = false;
    bool m_embolden = false;
    double m_emboldenWidth = 0;
    QList<QPoint> m_offsets;
    int m_alignment = AlignLeft;
    int m_arcDegrees = 0;
};
