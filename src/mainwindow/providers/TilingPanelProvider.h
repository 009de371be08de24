// What the tiling dialog needs of the tiling panel, which lives in a higher
// layer with the picture-based generators. Until one is installed, the
// "Tiling" button is disabled; "Make Boards" works without it on a board
// whose division came from its file.
#pragma once

#include <functional>

class Board;
class QWidget;

class TilingPanelProvider {
public:
    virtual ~TilingPanelProvider() = default;

    // The installed provider, or null.
    static TilingPanelProvider* instance();
    // Installs `provider` (not owned; nullptr removes it).
    static void setInstance(TilingPanelProvider* provider);

    // The full form of the panel that edits `board`'s division, a child of
    // `parent`. It writes every edit straight into the board's tiling
    // settings and runs `changed` after each write; it neither owns nor
    // deletes the board.
    virtual QWidget* makeTilingPanel(Board* board, QWidget* parent, std::function<void()> changed) = 0;
    // Lets go of the board a panel made above edits: from then on the panel
    // neither reads nor writes any board (its board is about to be freed).
    virtual void releaseBoard(QWidget* panel) = 0;
};
