// The board view's text: the Text tool's click places a new text carving from
// the window's text dialog, and Edit Text runs the same dialog on a text
// carving or on the text that runs along a figure's outline. The dialog draws
// its preview on this view while it runs; the carving being edited is hidden
// meanwhile.
#include "editor/BoardEditor.h"
#include "editor/EditorUnits.h"

#include "editor/EditorHost.h"
#include "editor/EditorUtil.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "board/BoardHost.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "curves/SplineData.h"
#include "curves/SplineOutline.h"
#include "geometry/Rounding.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "text/TextDialog.h"
#include "widgets/Cursors.h"

#include <QApplication>
#include <QCursor>

#include <cmath>
#include <memory>

namespace {

using EditorUtil::isTextCarving;

// Tells whether a dialog's result can be placed. A grid or vector data alone is not enough, since
// a pattern of zero width or height fails too. placeText returns on a failure here before it
// touches the board's selection.
bool hasData(const Pattern& p)
{
    return p.body && (p.body->grid || p.body->vdata) && p.width() > 0 && p.height() > 0;
}

// The render mode of the carving's text, 0 without text.
int textMode(const Pattern& p)
{
    // The 0 for a missing text equals the value that editTextOf treats as raster mode. An outline
    // without text therefore counts as a switch from raster when its first text comes back in
    // another mode, and vCarveText runs for it.
    return p.body && p.body->text ? int(p.body->renderMode) : 0;
}

// A raster text turned into outlines is V-carved a sixteenth of an inch
// deep, out of its region; false when a setter refused.
bool vCarveText(Carving* c, double perInch)
{
    // The steps do not stop at the first refusal. Each setter stands before "&& ok", so it still
    // runs after an earlier one has failed, and the result reports whether they were accepted
    // together.
    bool ok = c->setRegion(false);
    Cut* cut = c->currentCut;
    if (!cut)
        return ok;
    BitManager* bits = BitManager::getInstance();
    // A bit that cannot be found is no failure: the cut keeps the bit it has and only the depth
    // changes.
    if (Bit* vbit = bits ? bits->getBit(QStringLiteral("90 Degree V")) : nullptr)
        ok = cut->setBit(vbit) && ok;
    // The depth is given in board units: at 128 units per inch, 0.0625 * 128 = 8.
    return cut->setDepth(0.0625 * perInch) && ok;
}


} // namespace

QString BoardEditor::carvingNameFromText(const QString& text)
{
    // Blank lines are skipped, so the name comes from the first line with visible characters, with
    // its runs of white space reduced to single spaces.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        QString name = line.simplified();
        if (name.isEmpty())
            continue;
        // A name of 40 characters stays whole; one of 41 becomes its first 39 and an ellipsis, 40
        // in all. The trim removes a space left at the cut, which makes the name one shorter.
        if (name.size() > 40)
            name = name.left(39).trimmed() + QChar(0x2026);
        return name;
    }
    // Reached only when the lines are all blank. placeText then uses a stock name, while
    // editTextOf leaves the carving's old name alone.
    return QString();
}

Pattern BoardEditor::textPatternFromDialog(TextDialog* d, const QString& name)
{
    if (!d)
        return Pattern(QString());
    // Works on a copy of the dialog's font. Size, weight and slant are then taken from the
    // dialog's own controls, so a font of some other weight ends up either bold or normal.
    QFont font = d->currentFont;
    if (d->ptSize > 0)
        font.setPointSize(d->ptSize);
    font.setWeight(d->ui.boldStyleButton->isChecked() ? QFont::Bold : QFont::Normal);
    font.setItalic(d->ui.italicStyleButton->isChecked());
    SplineData* raw = d->rawTextSplines();
    // The outline belongs to this function and is deleted on return, after the Pattern has been
    // constructed from it. Without splines a null outline is passed.
    std::unique_ptr<SplineOutline> outline(raw ? new SplineOutline(raw) : nullptr);
    return Pattern(name, d->ui.textBox->toPlainText(), outline.get(), d->spacing, font, d->alignment, d->arcDegrees,
                   d->mode, true);
}

bool BoardEditor::placeText(const BoardPixel& at)
{
    Board* b = at.board;
    EditorHost* h = EditorHost::instance();
    TextDialog* d = h ? h->textDialog() : nullptr;
    if (!b || at.face < 0 || !d) {
        toolFinish();
        return false;
    }
    if (Undo* u = b->undoHistory())
        u->checkPoint(QStringLiteral("Add Text"));
    const double upi = b->unitsPerInch();
    d->setPathFollowMode(false);
    d->setText(QString());
    // Three quarters of an inch in board units, cut down to a whole number: 128 units per inch
    // give 96, and 254 give 190 (from 190.5). Without a known scale the size is 96.
    d->setPtSize(upi > 0 ? int(upi * 96 / 128) : 96);
    // The dialog belongs to the host and is also used by editTextOf, so the path, rotation, target
    // size and edited carving of an earlier run are reset here. Otherwise a new text would start
    // with another carving's settings.
    d->placementBoard = b;
    d->placementFace = at.face;
    d->anchor = TykMath::Point3d(at.x, at.y, 0);
    d->targetSize = QSize(-1, -1);
    d->rotation = 0;
    d->path.clear();
    d->sizeToPathPending = false;
    d->editedCarving = nullptr;

    setPreviewMode(true);
    const int result = h->runTextDialog(d, this);
    Pattern pattern{QString()};
    if (result == 1) {
        QString name = carvingNameFromText(d->ui.textBox->toPlainText());
        if (name.isEmpty())
            name = d->mode == Pattern::Raster ? QStringLiteral("Vector Text") : QStringLiteral("Rasterized Vector Text");
        pattern = textPatternFromDialog(d, name);
        if (pattern.body)
            pattern.body->resolution = TykMath::roundHalfAway(upi);
    }
    // The preview and the tool end here on acceptance and cancellation alike, ahead of the test
    // that may return.
    setPreviewMode(false);
    toolFinish();
    if (!hasData(pattern))
        return false;

    // Override cursors are stacked, so this call needs the restore at the end. A return added
    // between the two would leave the busy cursor showing.
    QApplication::setOverrideCursor(busyCursor ? *busyCursor : QCursor(Qt::WaitCursor));
    b->clearSelected();
    BoardPixel where = at;
    Carving* c = placePattern(pattern, where);
    if (c) {
        // Named like an edited text: by its first line, not by all of it.
        c->setName(pattern.name);
        // A shape the new carving already carries wins over the dialog's; the puff is applied only
        // to a carving without one, and only when the dialog asks for something other than flat.
        const bool ownShape = c->surface && c->surface->type != Surface::TypeNone;
        if (!ownShape && d->shape() != TextDialog::Flat)
            setCarvingPuff(c, int(d->shape()));
        doSelection(c, false, &where);
    }
    b->renderInBackground(true);
    update(true);
    QApplication::restoreOverrideCursor();
    return c != nullptr;
}

// The return value says whether the dialog was run, not whether anything changed: it is true after
// a cancel as well. Callers learn through accepted that a new pattern was taken.
bool BoardEditor::editTextOf(Carving* c, bool* accepted)
{
    if (accepted)
        *accepted = false;
    if (!c)
        return false;
    const bool text = isTextCarving(c);
    const bool alongPath = !text && (c->decorated || c->canDecorate());
    EditorHost* h = EditorHost::instance();
    TextDialog* d = h ? h->textDialog() : nullptr;
    auto* b = static_cast<Board*>(c->board());
    if ((!text && !alongPath) || !d || !b)
        return false;

    const Pattern::Data* body = c->pattern.body;
    const bool noText = !(body && body->text);
    // Mode and shape are read before the dialog, because setTextPattern or setPattern replaces the
    // pattern they come from and the comparisons below need the old values.
    const int oldMode = textMode(c->pattern);
    const int oldShape = noText ? 0 : carvingTextShape(c);
    double x = 0, y = 0, w = 0, ht = 0;
    c->dimensions(&x, &y, &w, &ht);
    if (text) {
        if (BoardHost* bh = BoardHost::instance())
            bh->verifyFont(body->font, c->pattern.name);
        d->setPathFollowMode(false);
        d->setText(*body->text);
        if (body->font)
            d->setFont(*body->font);
        // QFont gives a point size of -1 when the size was set in pixels, hence the test for a
        // positive value before falling back to 96.
        d->setPtSize(body->font && body->font->pointSize() > 0 ? body->font->pointSize() : 96);
        d->setAlignment(body->align);
        d->setArcDegrees(body->arcDegrees);
        d->setMode(body->renderMode);
        d->setSpacing(body->points);
        d->rotation = c->currentAngle();
        d->path.clear();
        d->sizeToPathPending = false;
    } else {
        d->setPathFollowMode(true);
        if (noText) {
            d->setText(QString());
        } else {
            d->setText(*body->text);
            if (body->font)
                d->setFont(*body->font);
        }
        d->setMode(noText ? Pattern::Raster : body->renderMode);
        d->setPtSize(!noText && body->font && body->font->pointSize() > 0 ? body->font->pointSize() : 96);
        d->setArcDegrees(0);
        d->setAlignment(noText ? int(Qt::AlignHCenter | Qt::AlignVCenter) : body->align);
        if (!noText)
            d->setSpacing(body->points);
        d->rotation = 0;
        d->path.clear();
        if (SmPath* sm = c->getSmPath())
            for (long i = 0; i < sm->sampleCount(); ++i) {
                double px = 0, py = 0;
                sm->getPoint(i, px, py);
                d->path.append(TykMath::Point2d(px, py));
            }
        // Set only for an outline that has no text yet; one with text starts from its stored point
        // size.
        d->sizeToPathPending = noText;
        textCarving = c;
    }
    d->setShape(TextDialog::TextShape(oldShape));
    d->placementBoard = b;
    d->placementFace = c->face();
    // The anchor is the middle of the carving's bounds: x = 100 and w = 50 give 125. For a new
    // text it is the clicked point instead.
    d->anchor = TykMath::Point3d(x + w / 2, y + ht / 2, 0);
    d->targetSize = QSize(TykMath::roundHalfAway(w), TykMath::roundHalfAway(ht));
    d->editedCarving = c;

    // Out of the view's render while the dialog previews it, and back as it
    // was after (a carving the user had hidden stays hidden); no undo step.
    const bool wasHidden = c->hidden;
    setPreviewMode(true);
    c->hide(true, false);
    b->renderInBackground(true);
    c->setSelected(false, false);
    update(false);
    const int result = h->runTextDialog(d, this);
    d->editedCarving = nullptr;

    if (result == 1) {
        const double upi = EditorUnits::perInch(b);
        const Pattern made = textPatternFromDialog(d, c->pattern.name);
        const int shape = int(d->shape());
        // A refused pattern changes nothing and leaves accepted false. A text carving cannot slip
        // into the second branch then, since alongPath is false for it.
        if (text && c->setTextPattern(made)) {
            if (accepted)
                *accepted = true;
            const QString name = carvingNameFromText(d->ui.textBox->toPlainText());
            if (!name.isEmpty())
                c->setNameUndoable(name);
            const int mode = int(d->mode);
            if (mode == 0 && shape != oldShape)
                setCarvingPuff(c, shape);
            // vCarveText runs only on the change from mode 0 to another. From 0 to 2 it is called
            // and its result decides; from 2 to 2 or from 2 to 0 ok is simply true.
            const bool ok = !(oldMode == 0 && mode != 0) || vCarveText(c, upi);
            if (ok) {
                // Engraved when it becomes a raster text, as a new one is.
                if (b->inLaserEditMode() || mode != oldMode)
                    c->setInverted(mode == 0);
                if (mode != 1 && mode != 2 && c->currentCut)
                    c->currentCut->setConform(false);
            }
        } else if (alongPath && c->setPattern(made)) {
            if (accepted)
                *accepted = true;
            // Flagged as carrying text, so that it is edited as text again.
            c->setDecorated(made.body && made.body->text);
            const int mode = textMode(made);
            // The division is between whole numbers: 128 units give a feather of 32, and 254 give
            // 63.
            const int quarter = TykMath::roundHalfAway(b->unitsPerInch()) / 4;
            // A first text gets its feather from its mode. An existing text gets one only on
            // returning to raster with none set, so a feather the user chose is kept.
            if (noText)
                c->setFeather(mode != 0 ? 0 : quarter);
            else if (oldMode != 0 && mode == 0 && c->feather == 0)
                c->setFeather(quarter);
            c->setOptLevel(100);
            Cut* cut = c->currentCut;
            // This depth must be set before vCarveText, which overwrites it with its own. In the
            // other order the V-carving depth would be lost.
            if (cut)
                cut->setDepth((made.body && made.body->text ? double(made.body->rise) : 0.0) * upi);
            if (mode == 0 && shape != oldShape)
                setCarvingPuff(c, shape);
            const bool ok = !(oldMode == 0 && mode != 0) || vCarveText(c, upi);
            if (ok && (b->inLaserEditMode() || mode != oldMode))
                c->setInverted(mode == 0);
            // Covers a text that was in outlines before as well: vCarveText is not called for it,
            // so its cut could still be without a bit.
            if (mode != 0 && cut && !cut->bit) {
                BitManager* bits = BitManager::getInstance();
                if (Bit* vbit = bits ? bits->getBit(QStringLiteral("90 Degree V")) : nullptr)
                    cut->setBit(vbit);
            }
            if (ok && mode != 1 && mode != 2 && cut)
                cut->setConform(false);
        }
    }
    // Reached after a cancel, a refusal and a success alike. A return added after the dialog
    // starts would leave the carving hidden and the view in preview mode.
    textCarving = nullptr;
    c->hide(wasHidden, false);
    c->setSelected(true, false);
    setPreviewMode(false);
    return true;
}
