// Lets the user choose the part of a picture to carve before it goes to the
// AI relief service: the picture, reduced to fit 560 x 560, with a selection
// box; `cropped` gives that part of the full-resolution picture.
#pragma once

#include <QDialog>
#include <QImage>

class CropView;

class ImageCropDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int ShownSide = 560;

    ImageCropDialog(const QImage& image, QWidget* parent = nullptr);

    QImage cropped() const;
    double displayScale() const { return m_scale; }
    CropView* view() const { return m_view; }

private:
    QImage m_source;
    CropView* m_view = nullptr;
    double m_scale = 1.0;
};
