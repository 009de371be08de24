/*
 * Measures each character of the set, lays the cells side by side in one row and paints them into
 * an image that the view uploads as a texture. The widths and offsets are parallel to
 * m_characters, so a character's index in that string finds its cell. Text widths are summed from
 * the same cells.
 */
#include "views/GLFont.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

const QString& GLFont::defaultCharacters()
{
    static const QString set =
        QStringLiteral(" .,0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return set;
}

QSize GLFont::atlasSize(int totalWidth, int height)
{
    // Doubling from the minimum: cells 300 wide and 21 high give 512 x 32.
    int w = 64, h = 4;
    while (w < totalWidth)
        w *= 2;
    while (h < height)
        h *= 2;
    return {w, h};
}

GLFont::GLFont(GLWin* view, const QFont& font, const QColor& textColor, const QColor& background,
               const QString& characters)
    : m_view(view), m_characters(characters.isEmpty() ? defaultCharacters() : characters)
{
    const QFontMetrics metrics(font);
    m_height = metrics.height();
    int total = 0;
    for (const QChar c : m_characters) {
        const int left = metrics.leftBearing(c), right = metrics.rightBearing(c);
        // A negative bearing means ink outside the advance; the cell is widened by that much so
        // that neighbours do not overlap.
        const int w = metrics.horizontalAdvance(c) + (left < 0 ? -left : 0) + (right < 0 ? -right : 0);
        // Cells are one byte wide in the table: fonts that large are not used.
        m_widths.push_back(std::uint8_t(std::clamp(w, 0, 255)));
        m_offsets.push_back(std::uint16_t(std::min(total, 0xFFFF)));
        // Adds the clamped width, so that the next offset agrees with the stored cell.
        total += m_widths.back();
    }
    const QSize size = atlasSize(total, m_height);
    m_atlasWidth = size.width();
    m_atlasHeight = size.height();

    m_atlas = QImage(size, QImage::Format_ARGB32);
    m_atlas.fill(background);
    QPainter painter(&m_atlas);
    painter.setFont(font);
    painter.setBrush(background);
    painter.setPen(textColor);
    const int baseline = metrics.ascent() + 2;
    for (int i = 0; i < m_characters.size(); ++i) {
        const QChar c = m_characters.at(i);
        const int left = metrics.leftBearing(c);
        // A glyph reaching left of its origin is moved right into its cell.
        painter.drawText(m_offsets[i] - (left < 0 ? left : 0), baseline, QString(c));
    }
    // Painting must be finished before the image is read for the upload.
    painter.end();
    if (m_view)
        m_texture = m_view->loadTexture(m_atlas);
}

// The texture is freed through the view, so the view must outlive the font.
GLFont::~GLFont()
{
    if (m_view && m_texture)
        m_view->freeTexture(m_texture);
}

int GLFont::offset(const QChar& c) const
{
    const int i = int(m_characters.indexOf(c));
    // -1 marks a missing character, since 0 is the offset of the first cell.
    return i < 0 ? -1 : m_offsets[i];
}

int GLFont::cellWidth(const QChar& c) const
{
    const int i = int(m_characters.indexOf(c));
    return i < 0 ? 0 : m_widths[i];
}

float GLFont::width(const QChar& c, float scale) const
{
    return float(cellWidth(c)) * scale;
}

// Plain sum of the cells without kerning; characters outside the set add nothing.
float GLFont::width(const QString& text, float scale) const
{
    float sum = 0.0f;
    for (const QChar c : text)
        sum += width(c, scale);
    return sum;
}
