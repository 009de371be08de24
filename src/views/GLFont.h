// A font prepared for text inside a 3-D view: a fixed character set measured
// and packed side by side into one texture (the atlas), with each glyph's cell
// width and position, drawn one textured quad per glyph.
#pragma once

#include "views/GLWin.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class GLFont {
public:
    // With no view the atlas is painted but no texture is made.
    GLFont(GLWin* view, const QFont& font, const QColor& textColor, const QColor& background,
           const QString& characters = QString());
    ~GLFont();
    GLFont(const GLFont&) = delete;
    GLFont& operator=(const GLFont&) = delete;

    static const QString& defaultCharacters();
    // The smallest powers of two, at least 64 wide and 4 high, holding the cells.
    static QSize atlasSize(int totalWidth, int height);

    float width(const QChar& c, float scale) const;
    float width(const QString& text, float scale) const;

    const QString& characters() const { return m_characters; }
    int height() const { return m_height; }
    int atlasWidth() const { return m_atlasWidth; }
    int atlasHeight() const { return m_atlasHeight; }
    // The cell of a character: its x in the atlas and width, -1 and 0 outside the set.
    int offset(const QChar& c) const;
    int cellWidth(const QChar& c) const;
    const QImage& atlas() const { return m_atlas; }
    GLWin::Texture* texture() const { return m_texture; }

private:
    GLWin* m_view = nullptr;
    QString m_characters;
    std::vector<std::uint8_t> m_widths;
    std::vector<std::uint16_t> m_offsets;
    int m_height = 0;
    int m_atlasWidth = 0;
    int m_atlasHeight = 0;
    QImage m_atlas;
    GLWin::Texture* m_texture = nullptr;
};
