/*
 * Shows a picture, reduced if it is large, under a selection box, and turns the box back into
 * pixels of the full picture. The constructor fixes one scale from the two widths, and cropped
 * divides by it; whenever no usable part is chosen, the whole source comes back.
 */
#include "account/dialogs/ImageCropDialog.h"

#include "account/dialogs/CropView.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

ImageCropDialog::ImageCropDialog(const QImage& image, QWidget* parent) : QDialog(parent), m_source(image)
{
    setWindowTitle(QStringLiteral("Crop Image"));
    setModal(true);
    QImage shown = image;
    if (image.width() > ShownSide || image.height() > ShownSide)
        shown = image.scaled(ShownSide, ShownSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A picture of 2240 x 1120 is shown as 560 x 280, which gives 0.25. Small pictures are not
    // enlarged and keep 1.0, as does an empty one, whose width must not become the divisor.
    m_scale = image.width() > 0 && shown.width() != image.width() ? double(shown.width()) / image.width() : 1.0;

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Drag the box or its handles to choose the area to carve — or just click "
                                            "OK for the whole image.  For a face, frame the head and shoulders:"),
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_view = new CropView(QPixmap::fromImage(shown), this);
    layout->addWidget(m_view, 0, Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QImage ImageCropDialog::cropped() const
{
    if (!m_view || m_scale <= 0)
        return m_source;
    const QRect box = m_view->selection();
    if (box.width() < CropView::MinimumSide || box.height() < CropView::MinimumSide)
        return m_source;
    // Nearly the whole view counts as the whole picture.
    if (box.width() >= 0.98 * m_view->width() && box.height() >= 0.98 * m_view->height())
        return m_source;
    // At scale 0.25 a box at left 100 and 200 wide becomes left 400 and width 800. Fractions are
    // cut off, and the intersection below keeps the area inside the source.
    const QRect back(int(box.left() / m_scale), int(box.top() / m_scale), int(box.width() / m_scale),
                     int(box.height() / m_scale));
    const QRect area = back.intersected(m_source.rect());
    return area.isEmpty() ? m_source : m_source.copy(area);
}
