// The live drawing of the picture-carving plaque: board, plaque, the darkened
// edge-profile bands, the opening with the picture clipped into it (and
// faintly outside), corner handles, the cut-out line and a size caption. The
// user places the picture with the mouse; the placement is what the relief
// service is sent.
#pragma once

#include "generators/PictureCarving.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

class PicturePreview : public QWidget {
public:
    explicit PicturePreview(QWidget* parent = nullptr);

    // Refits the picture when the plaque's size or border changed; other
    // changes keep the user's placement, which is relative to the picture area.
    void setSpec(const PictureCarving::Spec& spec);
    const PictureCarving::Spec& currentSpec() const { return spec; }
    // Covers the whole picture area, centred.
    void fitPicture();

    // Pixels per inch and the board's top-left in the widget.
    double scale() const;
    QPointF origin() const;
    // The placed picture in widget pixels.
    QRectF pictureRect() const;
    // The corner handle under the point (0 top-left, 1 top-right, 2 bottom-
    // left, 3 bottom-right), or -1.
    int cornerAt(const QPointF& point) const;
    // The plaque outline in its inner or outer shape, inset by `inset` inches.
    QPainterPath plaquePath(bool useInnerShape, double inset) const;

    PictureCarving::Spec spec;
    QImage picture;
    // Inches, relative to the top-left of the picture area.
    QPointF pictureOffset;
    QSizeF pictureSize = QSizeF(0, 0);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush woodBrush(const QRectF& rect, double shade) const;

    int dragMode = 0; // 0 none, 1 moving, 2 resizing
    int dragCorner = 3;
    QPointF pressPos;
    QPointF pressOffset;
    QSizeF pressSize;
};
