// The tiled panel as the boards it splits into, each at its design width
// with its material width beside it; a board wider than the machine takes
// is outlined. It reads the current scratch board at every paint.
#pragma once

#include <QColor>
#include <QWidget>

class Board;
class QAbstractButton;

class TiledPreview : public QWidget {
    Q_OBJECT
public:
    // `board` is the owner's slot of the scratch board (it changes as the
    // panel is rebuilt); `rotate` the "Rotate 90°" button. Neither is owned.
    TiledPreview(Board* const* board, const QAbstractButton* rotate, const QColor& frame, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Board* const* m_board;
    const QAbstractButton* m_rotate;
    QColor m_frame;
};
