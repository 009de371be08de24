// The text dialog's preview: each finished outline of the glyph generator is
// fitted into the box of the text being placed or edited (or laid along the
// path of path text) and drawn by the board view.
#include "text/TextDialog.h"

#include "curves/FontGenerator.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "views/BoardWin.h"

#include <QtMath>

namespace {

// The length of a polyline: the sum of its point distances.
double pathLength(const QList<TykMath::Point2d>& path)
{
    double length = 0;
    // Starts at the second point, so an empty path or a single point has length 0. The points
    // (0,0), (3,4), (3,10) give 5 + 6 = 11.
    for (qsizetype i = 1; i < path.size(); ++i)
        length += path[i - 1].distanceTo(path[i]);
    return length;
}

} // namespace

// Takes ownership of data and frees the preview before it, so pointers from outline() end here.
// Null clears the preview; the current preview itself must not be passed.
void TextDialog::_setPreview(SplineData* data)
{
    delete preview;
    preview = data;
}

// Null also when a preview exists but holds no splines. The dialog keeps ownership of the result.
const SplineData* TextDialog::outline() const
{
    return preview && preview->splines && !preview->splines->items.isEmpty() ? preview : nullptr;
}

// Only starts the work: the outline is collected by drawPreview once the completion event reaches
// eventFilter.
void TextDialog::updatePreview()
{
    if (!generator)
        return;
    generator->genFontGlyphs(this, ui.textBox->toPlainText(), spacing, currentFont.family(),
                             ui.ptSizeSpinBox->value(), ui.boldStyleButton->isChecked() ? 700 : 400,
                             ui.italicStyleButton->isChecked() ? QStringLiteral("Italic") : QString(), false, false,
                             _glyphAlignment(), ui.arcSpinBox->value());
}

bool TextDialog::eventFilter(QObject* object, QEvent* event)
{
    if (object == this && event->type() == FontGenerator::CompletionEvent) {
        drawPreview();
        return true;
    }
    return QDialog::eventFilter(object, event);
}

void TextDialog::drawPreview()
{
    if (!boardWin || !generator)
        return;
    SplineData* data = generator->fontSplines();
    if (!data)
        return;
    // _placePreview stores a transformed result, not data itself, so data is freed here.
    _placePreview(data);
    delete data;
    boardWin->update(false);
}

void TextDialog::_placePreview(SplineData* data)
{
    if (pathFollow) {
        data->warpToFit = ui.warpToFitCheckBox->isChecked();
        _setPreview(data->pathTransformed(path, alignment));
        return;
    }
    const TykMath::Quaternion turn(TykMath::Vector3d(0, 0, -1), rotation * M_PI / 180.0);
    // The scale is measured once and then kept, so later edits change the text's extent instead of
    // being squeezed into the old box. A target of 200 by 50 and an outline of 100 by 25 give 2
    // and 2; a zero extent on either side gives 1.
    if (!fitScaleSet) {
        TykMath::Transform3d t;
        t.setRotation(turn);
        data->transform = t;
        data->setDirty();
        const TykMath::Rect2d box = data->getBoundingBox();
        const double w = box.width(), h = box.height();
        fitScale.setX(w == 0 || targetSize.width() <= 0 ? 1.0 : targetSize.width() / w);
        fitScale.setY(h == 0 || targetSize.height() <= 0 ? 1.0 : targetSize.height() / h);
        fitScaleSet = true;
    }
    TykMath::Transform3d t;
    t.setRotation(turn);
    t.scale(TykMath::Vector3d(fitScale.x(), fitScale.y(), 1));
    data->transform = t;
    data->setDirty();
    const TykMath::Rect2d box = data->getBoundingBox();
    // Moves the box's centre onto the anchor: a box from (10,0) to (30,10) with anchor (100,50)
    // shifts by (80,45).
    _setPreview(data->translated(
        TykMath::Vector3d(anchor.x - (box.x1 + box.x2) / 2, anchor.y - (box.y1 + box.y2) / 2, 0)));
}

void TextDialog::sizeToPath()
{
    if (!pathFollow || path.size() < 2 || !generator)
        return;
    const int current = ui.ptSizeSpinBox->value();
    if (current <= 0)
        return;
    // This overload returns the outline directly, and the caller must delete it.
    SplineData* data = generator->genFontGlyphs(ui.textBox->toPlainText(), spacing, currentFont.family(), current,
                                                ui.boldStyleButton->isChecked() ? 700 : 400,
                                                ui.italicStyleButton->isChecked() ? QStringLiteral("Italic") : QString(),
                                                false, false, _glyphAlignment(), ui.arcSpinBox->value());
    if (!data)
        return;
    const double w = data->getBoundingBox().width();
    delete data;
    _sizeToWidth(w);
}

void TextDialog::_sizeToWidth(double w)
{
    const int current = ui.ptSizeSpinBox->value();
    // Also keeps the division below from a zero width.
    if (w < 1 || current <= 0)
        return;
    // The path's own length: its points need not be one unit apart.
    int fitted = int(pathLength(path) * current / w + 0.5);
    if (fitted < ui.ptSizeSpinBox->minimum())
        fitted = ui.ptSizeSpinBox->minimum();
    // The maximum is raised before setPtSize because a spin box clamps to it. Length 300, size 24
    // and width 200 give 36 and a ceiling of 512; length 10000 gives 1200 and 2400.
    ptSizeCeiling = std::max(2 * fitted, 512);
    ui.ptSizeSpinBox->setMaximum(ptSizeCeiling);
    _setSliderWindow(ui.ptSizeSpinBox->value());
    setPtSize(fitted);
}

// Returns a copy without rotation, scale or shift, which the caller owns, or null when there is no
// preview.
SplineData* TextDialog::rawTextSplines() const
{
    if (!preview)
        return nullptr;
    auto* copy = new SplineData(*preview);
    copy->transform = TykMath::Transform3d();
    copy->setDirty();
    return copy;
}
