// The preview of the line-art dialog: the thinned drawing as a picture, on
// which the user drags out the area to thin; while that area is being traced
// again it is animated and labelled.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QRect>

class QTimer;

class LineArtView : public QLabel {
    Q_OBJECT

public:
    explicit LineArtView(QWidget* parent = nullptr);

    void setBusy(bool on);
    void clearBand();

    // Where the drag began and the area dragged out, in view pixels; a null
    // band when there is none.
    QPoint start;
    QRect band;
    bool dragging = false;
    bool busy = false;
    // Dash offset of the animated outline, 0 to 15.
    int phase = 0;

signals:
    void bandChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* _timer = nullptr;
};
