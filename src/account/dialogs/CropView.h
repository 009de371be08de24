// The picture of the crop dialog with its selection box: dragged as a whole
// or by eight handles, drawn out anew from a press outside it. The box is in
// widget pixels, inclusive corners, never smaller than 8 x 8.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

class CropView : public QWidget {
    Q_OBJECT
public:
    enum ModeEnum { None, Move, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
    static constexpr int MinimumSide = 8;

    CropView(const QPixmap& pixmap, QWidget* parent = nullptr);

    QRect selection() const { return m_box; }
    void setSelection(const QRect& box) { m_box = box; }
    ModeEnum hitTest(const QPoint& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint handlePoint(ModeEnum handle) const;

    QPixmap m_pixmap;
    QRect m_box;
    ModeEnum m_mode = None;
    QPoint m_pressPos;
    QRect m_pressBox;
};
