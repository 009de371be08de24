// The lithophane dialog's picture of the panel: the material to scale with
// its border and the picture on it as the backlit panel would look. The user
// moves the picture by dragging, scales it by a corner handle or the wheel;
// the placement is what is carved.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class Pattern;

class LithophanePreview : public QWidget {
    Q_OBJECT
public:
    explicit LithophanePreview(QWidget* parent = nullptr);

    void setMaterial(double widthIn, double heightIn, double borderIn);
    // A picture without heights clears the picture; a new picture (or an
    // empty placement) is fitted afresh.
    void setPhoto(const Pattern& picture, bool keepPlacement);
    void clearPhoto();
    void resetPlacement();

    double pxPerInch() const;
    QRectF materialRectPx() const;
    QRectF photoRectPx() const;
    QRectF handleRect(int handle) const;
    int handleAt(const QPointF& pos) const;

    QSize sizeHint() const override { return {480, 380}; }
    const QImage& image() const { return m_image; }
    double aspect() const { return m_aspect; }

    // Inches from the material's top-left corner, y downward.
    QRectF photoRectIn;

signals:
    void placementChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fit();
    QPointF inches(const QPointF& pos) const;

    double m_width = 8;
    double m_height = 10;
    double m_border = 0.25;
    QImage m_image;
    double m_aspect = 1.0;
    int m_dragMode = 0;
    int m_dragHandle = 3;
    QPointF m_pressIn;
    QRectF m_pressRect;
};
