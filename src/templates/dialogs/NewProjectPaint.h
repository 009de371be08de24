// What the new-project previews share: the dark ground with its frame and
// caption, dimension lines, the wood of a board face and number texts.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace NewProjectPaint {

// Three decimals with trailing zeros (and then the point) removed: 12.5, 40, 0.75.
QString compactNumber(double value);
// The widget's ground (#12100F), its 1-px frame and the caption "Preview".
void background(QPainter& p, const QWidget* widget, const QColor& frame);
// A horizontal dimension from x0 to x1 at y carrying `label`.
void horizontalDimension(QPainter& p, double x0, double x1, double y, const QString& label);
// A tile board: the wood face, outlined in blue when its material is wider
// than the machine takes (`machineMax`, in the same unit).
void paintTileBoard(QPainter& p, const QRectF& rect, double materialWidth, double machineMax);
void woodFace(QPainter& p, const QRectF& rect);

extern const QColor captionColour; // #ADABAB
extern const QColor overWideColour; // #3E85CD

} // namespace NewProjectPaint
