// Shows an image scaled to the widget and lets the user choose a rectangular
// part of it with a dashed frame: moved from inside, resized from its sides
// and, keeping its proportions, from its corners.
#pragma once

#include <QImage>
#include <QPen>
#include <QRect>
#include <QWidget>

class ImageEdit : public QWidget {
    Q_OBJECT
public:
    enum ControlPoint {
        TopLeft = 0,
        TopRight = 1,
        BottomLeft = 2,
        BottomRight = 3,
        Inside = 4,
        LeftEdge = 5,
        RightEdge = 6,
        TopEdge = 7,
        BottomEdge = 8,
        None = 9,
    };

    explicit ImageEdit(QWidget* parent = nullptr);

    // True when the whole image already satisfied the aspect limits (both 0:
    // no limits); false when the selection had to be narrowed.
    bool setImage(const QImage& image, const QSize& size, double minAspect, double maxAspect);
    // The selection in source-image pixels.
    QRect selectedArea() const;
    // Sets the selection's size in source-image pixels, keeping its top-left.
    void updateSelection(int width, int height);
    double calculateAspect(const QPoint& p1, const QPoint& p2) const;

    // The selection in display pixels and the display image, for the forms
    // that place the widget.
    QRect displaySelection() const { return QRect(QPoint(m_x1, m_y1), QPoint(m_x2 - 1, m_y2 - 1)); }
    QSize displaySize() const { return m_display.size(); }
    ControlPoint controlPointAt(const QPoint& pos) const;

    static Qt::CursorShape cursorFor(ControlPoint point);

signals:
    void areaChanged(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool withinLimits(double aspect) const;
    void dragTo(QPoint pos);

    QImage m_source;
    QImage m_display;
    int m_x1 = 0;
    int m_y1 = 0;
    int m_x2 = 0;
    int m_y2 = 0;
    QPoint m_last;
    double m_pressAspect = 1.0;
    QPen m_pen;
    ControlPoint m_active = None;
    bool m_pressed = false;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    double m_minAspect = 0.0;
    double m_maxAspect = 0.0;
};
