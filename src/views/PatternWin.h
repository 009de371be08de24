// The 3-D preview of one relief pattern that the pattern dialogs and panels
// embed: a lit, wood-coloured surface the user turns, pans and zooms. It also
// renders the square thumbnails of patterns offered in the store.
#pragma once

#include "views/GLWin.h"

#include "patterns/Pattern.h"

#include <QImage>

class PatternWin : public GLWin {
    Q_OBJECT
public:
    PatternWin(ViewArea* host, const char* name = nullptr);
    ~PatternWin() override;

    void setPattern(const Pattern& pattern);
    const Pattern& pattern() const { return m_pattern; }
    // The relief depth in samples: rise x resolution rounded, 25 when that is
    // not positive or there is no pattern data.
    static int depthOf(const Pattern& pattern);
    int depth() const { return m_depth; }
    // 0 rotate, 1 pan, 2 zoom.
    int mouseMode = 0;
    Texture* texture = nullptr;
    // A translucent red quad over the pattern's footprint.
    bool highlight = false;

    // The pattern rendered offscreen into a size x size image (1000 when size
    // is 0 or less) with the fixed store lighting; null when no render could
    // be made.
    static QImage renderStoreThumb(const Pattern& pattern, int size);

    QRect objectRect(float scale, int panX, int panY) override;
    ObjectPoint objectCoord(int x, int y) override;
    QPoint screenCoord(int x, int y) override;
    InputMode mousePress(QMouseEvent* event) override;
    bool mouseRelease(QMouseEvent* event, InputMode mode) override;
    InputMode mouseDblPress(QMouseEvent* event) override;
    void keyButtonUpdate(int modifiers) override;
    bool overCanvas(QEvent* event) override;

public slots:
    // A copy of the pattern, or an empty view for null.
    void updatePattern(Pattern* pattern);

protected:
    bool drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted) override;
    void drawOverlay() override {}
    void showEvent(QShowEvent* event) override;

private:
    void setModeCursor(int modifiers);
    void zoomAbout(const QPoint& at, float factor);

    Pattern m_pattern;
    int m_depth = 25;
    bool m_shownOnce = false;
};
