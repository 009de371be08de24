// A zoom-and-pan image viewer over a chequered backdrop.
#pragma once

#include <QGraphicsView>
#include <QImage>

// A graphics view that owns its scene and rebuilds its single image item on each accepted setImage
// call, including those caused by resizing.
class ImageItem;

class ImageView : public QGraphicsView {
    Q_OBJECT
public:
    ImageView(QWidget* parent, const char* name);

    void setImage(const QImage& image, const QSize& size);
    double zoom() const { return m_zoom; }
    double fitScale() const { return m_fit; }
    // Null before the first image; a pointer obtained here is dead after the next rebuild.
    ImageItem* item() const { return m_item; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QGraphicsScene* m_scene;
    ImageItem* m_item = nullptr;
    QImage m_image;
    // Raised to at least m_fit by setImage.
    double m_zoom = 0;
    double m_fit = 1;
    QPoint m_press;
};
