// The cross-section drawing: the block of wood with the worked columns at full
// strength and the untouched ones faded, and the line dashed over it.
#include "shapes/dialogs/EdgeProfilePreview.h"

#include "generators/PictureCarving.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

EdgeProfilePreview::EdgeProfilePreview(Reader reader, QWidget* parent)
    : QWidget(parent), read(std::move(reader))
{
    setMinimumSize(260, 120);
}

void EdgeProfilePreview::paintEvent(QPaintEvent*)
{
    // Without a reader the default values have zero depth and width, so only the background and
    // the caption are drawn.
    const Values v = read ? read() : Values();
    const bool ledgeKind = v.profile != PictureCarving::Bead && v.profile != PictureCarving::BeadAndCove &&
                           v.profile != PictureCarving::RomanOgee;
    // The inset counts twice: step is how far below the surface the profile starts, setback how
    // wide a flat ledge lies beyond it. The two bead kinds and the ogee take the step but get no
    // ledge. Both are capped at the depth.
    const double setback = v.inset > 0 && ledgeKind ? std::min(v.inset, v.depth) : 0;
    const double step = std::max(0.0, std::min(v.inset, v.depth));
    const int W = width(), H = height();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(18, 16, 15));
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(173, 171, 171));
    p.drawText(QRect(QPoint(8, 4), QPoint(207, 19)), Qt::AlignLeft | Qt::AlignVCenter, tr("Cross-section"));
    // Written as negations so that NaN stops here too; the divisions below need a positive depth
    // and width.
    if (!(v.depth > 0) || !(v.width > 0))
        return;

    // The tighter direction sets the scale. At 260 by 120 pixels with depth and width 0.5, inset
    // 0.1 and clear 0.25, the width allows 220 / 1.4 = 157 pixels per inch and the height 74 /
    // 0.75 = 98.7, so 98.7 is used.
    const double scale = std::min((W - 40) / (2 * std::max(v.clear, v.width + setback) + 0.4 * v.width),
                                  (H - 46) / (1.5 * v.depth));
    const double top = 30, yb = 30 + 1.5 * v.depth * scale;
    const double xl = W / 2.0;
    QLinearGradient wood(0, top, 0, yb);
    wood.setColorAt(0, QColor(184, 122, 62));
    wood.setColorAt(1, QColor(156, 90, 28));

    const PictureCarving::Profile kind =
        v.profile >= PictureCarving::Bevel && v.profile <= PictureCarving::RomanOgee
            ? PictureCarving::Profile(v.profile)
            : PictureCarving::Bevel;
    // h: the distance from the line into the profile's side, in inches.
    const auto h = [&](int x) { return v.side == 0 ? (xl - x) / scale : (x - xl) / scale; };
    const auto workedAt = [&](double d) {
        return (d >= 0 && d < v.width + setback) || (d < 0 && -d < v.clear);
    };
    // A column next to a worked one counts as worked, so the walls at the ends of the cut are
    // drawn at full strength.
    const auto worked = [&](int x) { return workedAt(h(x)) || workedAt(h(x - 1)) || workedAt(h(x + 1)); };
    const auto cut = [&](double d) {
        // With width 0.5, depth 0.5 and inset 0.1 on a ledge kind, d = 0 hands profileDrop 1 and d
        // = 0.25 hands it 0.5; from 0.5 up to 0.6 the ledge lies at 0.1.
        if (d >= 0 && d < v.width)
            return step + (v.depth - step) *
                              PictureCarving::profileDrop(kind, 1 - d / v.width, (v.depth - step) / v.width);
        if (setback > 0 && d >= v.width && d < v.width + setback)
            return step;
        if (d < 0 && -d < v.clear)
            return v.depth;
        return 0.0;
    };

    const int last = W - 10;
    for (const bool pass : {false, true}) {
        p.setOpacity(pass ? 1.0 : 0.35);
        int x = 10;
        while (x <= last) {
            if (worked(x) != pass) {
                ++x;
                continue;
            }
            QPainterPath run;
            run.moveTo(x, yb);
            int c = x;
            // The first column already matches the pass, so c ends beyond x and the outer loop
            // moves on.
            for (; c <= last && worked(c) == pass; ++c)
                run.lineTo(c, top + cut(h(c)) * scale);
            run.lineTo(c <= last ? c : last, yb);
            run.closeSubpath();
            p.fillPath(run, wood);
            x = c;
        }
    }
    p.setOpacity(1);
    QPen dashed(QColor(62, 133, 205), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    p.setPen(dashed);
    p.drawLine(QPointF(xl, 22), QPointF(xl, yb));
}
