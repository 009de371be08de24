// The frame the generator previews share: the dark background, the frame
// line in the theme's colour and the "Preview" caption.
#pragma once

class QPainter;
class QWidget;

void paintPreviewFrame(QPainter& painter, const QWidget& widget);
