// The line-art dialog: spacing, preview, area steps with undo, the re-trace
// of an area by the AI line-art service, and the thinned file it places.
#include "importers/dialogs/LineArtPreviewDialog.h"

#include "importers/dialogs/LineArtView.h"

#include "core/AccountService.h"
#include "core/Version.h"
#include "web/AccountAddress.h"
#include "web/NetworkManager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSlider>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString notTraced(const QString& why)
{
    return LineArtPreviewDialog::tr("That area could not be traced again: %1").arg(why);
}

QString notMerged()
{
    return LineArtPreviewDialog::tr("The finer trace did not match this drawing, so it was not merged.");
}

// Scales the drawing into the target rectangle. Text the renderer cannot parse draws nothing, so
// the picture stays as it was.
void renderSvg(const QString& svg, QPainter* painter, const QRectF& target)
{
    QSvgRenderer renderer(svg.toUtf8());
    if (renderer.isValid())
        renderer.render(painter, target);
}

} // namespace

// Sizes that are zero, negative or not a number fall back to 12 in and 0.058 in, because they
// later set the scale of the drawing and the smallest detail of a re-trace. The drawing is loaded
// before any widget exists, as the first refresh() at the end already needs its size and strokes.
LineArtPreviewDialog::LineArtPreviewDialog(const QString& path_, double boardInches_, double bitInches_,
                                           QWidget* parent, const QString& sourceImagePath_, const QString& url_)
    : QDialog(parent),
      path(path_),
      resultPath(path_),
      boardInches(boardInches_ > 0 ? boardInches_ : 12),
      bitInches(bitInches_ > 0 ? bitInches_ : 0.058),
      sourceImagePath(sourceImagePath_),
      url(url_)
{
    setWindowTitle(tr("Line Art"));
    setModal(true);
    drawing.load(path);

    auto* layout = new QVBoxLayout(this);
    // The view has a fixed size; the dialog follows what its wrapped texts need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    view = new LineArtView(this);
    view->setFixedSize(ViewWidth, ViewHeight);
    view->setAlignment(Qt::AlignCenter);
    view->setStyleSheet(QStringLiteral("background:#ffffff; border:1px solid #808080;"));
    view->setCursor(Qt::CrossCursor);
    view->setToolTip(tr("Drag a rectangle to reduce only the lines inside it. Click to go back to the whole drawing."));
    layout->addWidget(view, 0, Qt::AlignHCenter);

    summary = new QLabel(this);
    layout->addWidget(summary);

    auto* form = new QFormLayout;
    auto* row = new QHBoxLayout;
    spacing = new QDoubleSpinBox(this);
    spacing->setDecimals(3);
    spacing->setRange(0, 0.5);
    spacing->setSingleStep(0.005);
    spacing->setSuffix(tr(" in"));
    // The starting spacing is the bit's own cut. It is set before the signals are connected, since
    // refresh() uses buttons and labels that do not exist yet at this point.
    spacing->setValue(bitInches);
    spacing->setToolTip(
        tr("No two lines closer together than this on the finished board. 0 keeps every line the trace produced."));
    slider = new QSlider(Qt::Horizontal, this);
    // The slider counts thousandths of an inch, so 0 to 500 covers the spin box's 0 to 0.5 and one
    // slider step is its last decimal. A bit of 0.058 in starts it at 58.
    slider->setRange(0, 500);
    slider->setValue(int(std::lround(bitInches * 1000)));
    row->addWidget(spacing);
    row->addWidget(slider, 1);
    form->addRow(tr("Keep lines at least:"), row);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    showRemoved = new QCheckBox(tr("Show what is being removed"), this);
    showRemoved->setToolTip(tr("Draw the dropped lines in red, so it is clear what is going and what is staying."));
    moreDetailButton = new QPushButton(tr("More Detail Here"), this);
    moreDetailButton->setToolTip(tr("Trace this area again, keeping detail down to the width of the bit's own cut."));
    undoButton = new QPushButton(tr("Undo"), this);
    undoButton->setToolTip(tr("Put back the lines the last step removed."));
    applyButton = new QPushButton(tr("Apply to Area"), this);
    applyButton->setToolTip(
        tr("Lock this reduction into the drawing and keep going, so another area can be reduced differently."));
    wholeButton = new QPushButton(tr("Whole Drawing"), this);
    wholeButton->setToolTip(tr("Reduce the whole drawing again, instead of just the area dragged out on the preview."));
    // Without auto-default these buttons do not take over the Enter key when they have the focus;
    // it stays with Place Drawing.
    for (QPushButton* b : {moreDetailButton, undoButton, applyButton, wholeButton}) {
        b->setEnabled(false);
        b->setAutoDefault(false);
    }
    // Decided once, when the dialog opens. The picture can still vanish later, so moreDetail() has
    // to open it again and handle a failure.
    moreDetailButton->setVisible(!sourceImagePath.isEmpty() && !url.isEmpty() && QFile::exists(sourceImagePath));
    buttons->addWidget(showRemoved);
    buttons->addStretch(1);
    buttons->addWidget(moreDetailButton);
    buttons->addWidget(undoButton);
    buttons->addWidget(applyButton);
    buttons->addWidget(wholeButton);
    layout->addLayout(buttons);

    explanation = new QLabel(this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    placeButton = box->addButton(tr("Place Drawing"), QDialogButtonBox::AcceptRole);
    placeButton->setDefault(true);
    layout->addWidget(box);

    // Three signals with different arguments share one slot that takes none; it tells the controls
    // apart by sender().
    connect(spacing, &QDoubleSpinBox::valueChanged, this, &LineArtPreviewDialog::settingChanged);
    connect(slider, &QSlider::valueChanged, this, &LineArtPreviewDialog::settingChanged);
    connect(showRemoved, &QCheckBox::toggled, this, &LineArtPreviewDialog::settingChanged);
    connect(view, &LineArtView::bandChanged, this, &LineArtPreviewDialog::regionChanged);
    connect(wholeButton, &QPushButton::clicked, this, &LineArtPreviewDialog::clearRegion);
    connect(applyButton, &QPushButton::clicked, this, &LineArtPreviewDialog::applyStep);
    connect(undoButton, &QPushButton::clicked, this, &LineArtPreviewDialog::undoStep);
    connect(moreDetailButton, &QPushButton::clicked, this, &LineArtPreviewDialog::moreDetail);
    connect(box, &QDialogButtonBox::accepted, this, &LineArtPreviewDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &LineArtPreviewDialog::reject);

    refresh();
}

// No reply may reach a dialog that is gone: its own go with the receiver
// (~NetworkResponse).
LineArtPreviewDialog::~LineArtPreviewDialog() = default;

// Looks for the tag as plain bytes and parses nothing. A file that cannot be opened, or whose tag
// starts after a longer prologue, gives false.
bool LineArtPreviewDialog::canPreview(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    return file.read(4096).contains("<svg");
}

// Turns the spacing from inches on the board into drawing pixels, with boardInches as the finished
// height.
double LineArtPreviewDialog::sepPixels() const
{
    return drawing.pixelsForInches(spacing->value(), boardInches);
}

// The largest rectangle with the drawing's proportions that fits the view, centred. A drawing of
// 1240 x 460 gets the factor min(0.5, 1) = 0.5 and so lies at (0, 115) with a size of 620 x 230. A
// drawing without a size gets the whole view, which also avoids dividing by zero.
QRectF LineArtPreviewDialog::viewTarget() const
{
    const double w = drawing.width, h = drawing.height;
    if (!(w > 0) || !(h > 0))
        return QRectF(0, 0, ViewWidth, ViewHeight);
    const double f = std::min(ViewWidth / w, ViewHeight / h);
    return QRectF((ViewWidth - f * w) / 2, (ViewHeight - f * h) / 2, f * w, f * h);
}

// Maps the dragged band from view pixels to drawing coordinates, after cutting off what lies in
// the white borders. For the 1240 x 460 drawing, a band at (100, 165) of 200 x 50 becomes (200,
// 100) of 400 x 100. A zero rectangle means that there is no area, and callers then work on the
// whole drawing; a band lying wholly in the borders counts as that too.
QRectF LineArtPreviewDialog::regionInDrawing() const
{
    const double w = drawing.width, h = drawing.height;
    if (view->band.isNull() || !(w > 0) || !(h > 0))
        return QRectF(0, 0, 0, 0);
    const QRectF T = viewTarget();
    const QRectF R = QRectF(view->band).intersected(T);
    if (!(R.width() > 0) || !(R.height() > 0))
        return QRectF(0, 0, 0, 0);
    return QRectF((R.x() - T.x()) * w / T.width(), (R.y() - T.y()) * h / T.height(), R.width() * w / T.width(),
                  R.height() * h / T.height());
}

// Must pass the same arguments as refresh() does, because applyStep() and accept() act on this
// list and the user expects exactly what the preview showed.
QList<int> LineArtPreviewDialog::previewKeep() const
{
    return drawing.keep(sepPixels(), regionInDrawing(), removed);
}

// Works out the thinning afresh from the controls, the band and the removed set, then updates the
// picture, the buttons and both texts. It keeps no result, so whatever changes one of those inputs
// has to call it afterwards.
void LineArtPreviewDialog::refresh()
{
    ++refreshes;
    const double sep = sepPixels();
    const QRectF region = regionInDrawing();
    const bool hasRegion = region.width() != 0 || region.height() != 0;
    const QList<int> kept = drawing.keep(sep, region, removed);

    QImage image(ViewWidth, ViewHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QRectF T = viewTarget();
    QList<int> dropped;
    {
        const QSet<int> keptSet(kept.begin(), kept.end());
        // Strokes dropped by the present setting alone. Those locked in by earlier steps are left
        // out and so are not shown in red again.
        for (int i = 0; i < drawing.strokes.size(); ++i)
            if (!keptSet.contains(i) && !removed.contains(i))
                dropped.append(i);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (showRemoved->isChecked() && !dropped.isEmpty()) {
        // Red exactly where the dropped lines are, under the kept ones.
        QImage lines(image.size(), QImage::Format_ARGB32_Premultiplied);
        lines.fill(Qt::transparent);
        {
            // The inner scopes end their painters before the image they drew on is read by the
            // next step.
            QPainter p(&lines);
            p.setRenderHint(QPainter::Antialiasing);
            renderSvg(drawing.build(dropped), &p, T);
        }
        QImage red(image.size(), QImage::Format_ARGB32_Premultiplied);
        red.fill(QColor(210, 60, 60));
        {
            QPainter p(&red);
            // DestinationIn keeps the red sheet just where the rendered lines have opacity. The
            // lines come out red whatever colour the SVG gives them, with their smooth edges kept.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, lines);
        }
        painter.drawImage(0, 0, red);
    }
    renderSvg(drawing.build(kept), &painter, T);
    painter.end();
    view->setPixmap(QPixmap::fromImage(image));
    view->update();

    const int total = int(drawing.strokes.size());
    const int removedCount = int(removed.size());
    // Kept and removed strokes do not overlap, so the rest is what Apply would take: 100 strokes
    // with 70 kept and 10 removed leave 20 pending.
    const int pending = total - int(kept.size()) - removedCount;

    applyButton->setEnabled(pending > 0);
    undoButton->setEnabled(!steps.isEmpty());
    wholeButton->setEnabled(!view->band.isNull());
    // Enabling is decided here on each refresh, so a re-trace that ends has to clear its flag
    // before it refreshes.
    moreDetailButton->setEnabled(!retracing && hasRegion && !sourceImagePath.isEmpty() && !url.isEmpty() &&
                                 !_pictureGone);

    QString text;
    if (removedCount > 0)
        text += tr("%1 lines, %2 removed in %3 step(s). ").arg(total - removedCount).arg(removedCount).arg(steps.size());
    if (pending == 0) {
        text += hasRegion ? tr("Nothing in the area is crowded at this spacing.")
                          : tr("Nothing is crowded at this spacing.");
    } else if (hasRegion) {
        // Counts the strokes of the area still in the drawing, to set the pending number against
        // the area and not against the whole drawing.
        int inside = 0;
        for (int i = 0; i < total; ++i)
            if (!removed.contains(i) && drawing.strokeMostlyIn(i, region))
                ++inside;
        text += tr("%1 of the %2 lines in the area would be removed. The rest of the drawing is untouched.")
                    .arg(pending)
                    .arg(inside);
    } else {
        text += tr("%1 more would be removed, across the whole drawing.").arg(pending);
    }
    if (removedCount == 0)
        text = tr("%1 lines. ").arg(total) + text;
    // The last re-trace message stays through changes of spacing, until a new area is dragged or
    // another re-trace starts.
    if (!status.isEmpty())
        text += QStringLiteral("   ") + status;
    summary->setText(text);

    explanation->setText(
        tr("At %1 in tall, that is %2 pixels of the drawing. Two lines closer together than the bit's own cut (%3 in) "
           "do not carve as two lines.%4")
            .arg(QString::number(boardInches, 'f', 2), QString::number(sep, 'f', 1),
                 QString::number(bitInches, 'f', 3),
                 hasRegion ? tr("  Only the area is being reduced; lines outside it are kept, but still count as "
                                "neighbours at its edge.  Apply to Area locks it in so another area can be done "
                                "differently.")
                           : tr("  Drag a rectangle on the preview to reduce just one area.")));
}

void LineArtPreviewDialog::settingChanged()
{
    if (sender() == slider) {
        // Half a slider step is the tolerance, so a decimal that is not exact in binary does not
        // count as a change. The blocker keeps the other control from answering with its own
        // signal, which would run the costly refresh twice.
        if (std::abs(slider->value() / 1000.0 - spacing->value()) > 0.0005) {
            const QSignalBlocker block(spacing);
            spacing->setValue(slider->value() / 1000.0);
        }
    } else if (sender() == spacing) {
        // Rounded and not truncated, as 0.058 * 1000 may come out just under 58 and would then
        // move the slider to 57.
        const int v = int(std::lround(spacing->value() * 1000));
        if (v != slider->value()) {
            const QSignalBlocker block(slider);
            slider->setValue(v);
        }
    }
    refresh();
}

void LineArtPreviewDialog::regionChanged()
{
    // The message spoke of the area dragged before this one.
    status.clear();
    refresh();
}

void LineArtPreviewDialog::clearRegion()
{
    // clearBand() sends no signal, so the preview has to be refreshed from here.
    view->clearBand();
    refresh();
}

// Locks in what the preview drops now. Strokes are marked in the removed set and stay in the
// drawing, which keeps their indexes valid for earlier steps and lets Undo bring them back.
void LineArtPreviewDialog::applyStep()
{
    const QList<int> kept = previewKeep();
    const QSet<int> keptSet(kept.begin(), kept.end());
    Step step;
    for (int i = 0; i < drawing.strokes.size(); ++i)
        if (!keptSet.contains(i) && !removed.contains(i))
            step.removed.append(i);
    // An empty step would give the user an Undo that changes nothing.
    if (step.removed.isEmpty())
        return;
    for (int i : step.removed)
        removed.insert(i);
    steps.append(step);
    refresh();
}

// Steps come off in reverse order. That matters after a re-trace, whose strokes are taken from the
// end of the list by count, so no later step may still stand on top of them.
void LineArtPreviewDialog::undoStep()
{
    if (steps.isEmpty())
        return;
    const Step step = steps.takeLast();
    for (int i : step.removed)
        removed.remove(i);
    if (step.appended > 0) {
        const int total = int(drawing.strokes.size());
        // Forget the indexes of the appended strokes before they are cut off. With 100 strokes and
        // 20 appended these are 100 to 119; one left in the set would hide an unrelated stroke
        // that gets the same index from a later re-trace.
        for (int i = total - step.appended; i < total; ++i)
            removed.remove(i);
        drawing.truncate(step.appended);
    }
    refresh();
}

QMap<QString, QVariant> LineArtPreviewDialog::retraceBody(const QRectF& region, const QByteArray& picture) const
{
    const double w = drawing.width, h = drawing.height;
    QMap<QString, QVariant> body;
    body.insert(QStringLiteral("op"), QStringLiteral("lineart_detail"));
    body.insert(QStringLiteral("source"), QString::fromLatin1(picture.toBase64()));
    body.insert(QStringLiteral("cx"), region.x() / w);
    body.insert(QStringLiteral("cy"), region.y() / h);
    body.insert(QStringLiteral("cw"), region.width() / w);
    body.insert(QStringLiteral("ch"), region.height() / h);
    body.insert(QStringLiteral("vw"), w);
    body.insert(QStringLiteral("vh"), h);
    // The smallest detail follows from the bit's cut, not from the spacing chosen in the dialog.
    body.insert(QStringLiteral("minlen"), drawing.pixelsForInches(bitInches, boardInches));
    body.insert(QStringLiteral("version"), QString::fromLatin1(Version::fullVersionOrEmpty()));
    if (AccountService* account = AccountService::instance()) {
        body.insert(QStringLiteral("token"), account->assistantToken());
        body.insert(QStringLiteral("cid"), account->customerId());
    }
    return body;
}

// Starts a re-trace of the dragged area and returns at once; the outcome arrives in netFinished()
// or netError(). One request runs at a time, guarded by the retracing flag.
void LineArtPreviewDialog::moreDetail()
{
    const QRectF region = regionInDrawing();
    if (retracing || (region.width() == 0 && region.height() == 0) || sourceImagePath.isEmpty() || url.isEmpty())
        return;
    QFile picture(sourceImagePath);
    if (!picture.open(QIODevice::ReadOnly)) {
        status = tr("The picture this drawing was traced from is no longer available, so it cannot be traced again.");
        // Remembered for the life of the dialog, so refresh() keeps the button disabled when
        // another area is dragged.
        _pictureGone = true;
        moreDetailButton->setEnabled(false);
        refresh();
        return;
    }
    const QByteArray bytes = picture.readAll();
    if (bytes.isEmpty())
        return;
    // The request carries the account's token and the user's picture: only
    // to an address that may carry them.
    const QUrl target(url);
    if (!AccountAddress::checkCredentials(target, "line art")) {
        retraceDone(notTraced(tr("the service address is not secure")));
        return;
    }
    const QMap<QString, QVariant> body = retraceBody(region, bytes);
    retracing = true;
    // The area is fixed here because the user can drag another one while waiting; the reply has to
    // replace the strokes of the area that was sent.
    retraceRegion = region;
    status.clear();
    moreDetailButton->setEnabled(false);
    moreDetailButton->setText(tr("Tracing..."));
    view->setBusy(true);
    // The reply holds a drawing, not a model: the default cap is room enough,
    // and what it decodes to is bounded again below.
    NetworkManager::instance()->post(target, body, retraceTimeout, this, NetworkManager::DefaultReplyCap);
}

// Checks the reply step by step and merges it as one undoable step. Each way out after the first
// check goes through retraceDone(), or the view would stay busy and the button disabled.
void LineArtPreviewDialog::netFinished(QUrl, QMap<QString, QVariant> reply)
{
    if (!retracing)
        return;
    if (reply.isEmpty()) {
        retraceDone(notTraced(tr("the reply could not be read")));
        return;
    }
    const QString error = reply.value(QStringLiteral("error")).toString();
    if (!error.isEmpty()) {
        retraceDone(notTraced(error));
        return;
    }
    const QByteArray encoded = reply.value(QStringLiteral("svg")).toString().toLatin1();
    // Base64 holds three bytes in four characters.
    if (encoded.size() / 4 * 3 > MaxTraceBytes + 3) {
        retraceDone(notMerged());
        return;
    }
    const QByteArray svg = QByteArray::fromBase64(encoded);
    // An area with nothing more to find is a normal outcome and leaves both the drawing and the
    // undo list alone.
    if (svg.isEmpty()) {
        retraceDone(tr("Nothing more could be traced in that area."));
        return;
    }
    LineArtDrawing finer;
    int first = 0;
    // The order counts: size first, then parsing, and the drawing itself is touched last.
    if (svg.size() > MaxTraceBytes || !finer.loadFromText(QString::fromUtf8(svg)) ||
        !drawing.appendFrom(finer, &first)) {
        retraceDone(notMerged());
        return;
    }
    // One step holds both the new strokes and the old ones they replace, so a single Undo reverses
    // the whole re-trace.
    Step step;
    step.appended = int(finer.strokes.size());
    // Strokes from first onwards are the new ones and must not be removed. Old strokes that an
    // earlier step had already removed stay with that step, so undoing this one does not bring
    // them back.
    for (int i = 0; i < first; ++i)
        if (!removed.contains(i) && drawing.strokeMostlyIn(i, retraceRegion))
            step.removed.append(i);
    for (int i : step.removed)
        removed.insert(i);
    steps.append(step);
    retraceDone(tr("Traced %1 lines in that area, replacing %2.").arg(step.appended).arg(step.removed.size()));
}

// Progress is not shown as a number; the view's animation runs on its own timer.
void LineArtPreviewDialog::netProgress(QUrl, qint64, qint64) {}

// An error that arrives when no re-trace is running is ignored.
void LineArtPreviewDialog::netError(QUrl, QString text)
{
    if (retracing)
        retraceDone(notTraced(text));
}

// The common end of a re-trace, good or bad, and also of one refused before it was sent. The flag
// is cleared before refresh(), which enables the button again from it.
void LineArtPreviewDialog::retraceDone(const QString& message)
{
    retracing = false;
    view->setBusy(false);
    moreDetailButton->setText(tr("More Detail Here"));
    status = message;
    refresh();
}

// Takes in the reduction on show, even when it was not locked in with Apply to Area.
void LineArtPreviewDialog::accept()
{
    const QList<int> kept = previewKeep();
    // With no stroke dropped the given file is placed itself and no second file is written.
    if (kept.size() == drawing.strokes.size()) {
        resultPath = path;
        QDialog::accept();
        return;
    }
    const QFileInfo info(path);
    // The complete base name keeps inner dots: "rose.v2.svg" becomes "rose.v2-thinned.svg" in the
    // same folder, and an earlier result of that name is replaced.
    const QString out = QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral("-thinned.svg"));
    QSaveFile file(out);
    const QByteArray bytes = drawing.build(kept).toUtf8();
    // QSaveFile puts the new file in place on commit(), so a failed or short write leaves an
    // earlier thinned file whole. In that case resultPath goes back to the given file and the
    // dialog still closes as accepted.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(bytes) == bytes.size() && file.commit()) {
        resultPath = out;
    } else {
        qWarning("line art: could not write %s; placing the unthinned drawing", qPrintable(out));
        resultPath = path;
    }
    QDialog::accept();
}

void LineArtPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape does not throw the work away; Cancel does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
