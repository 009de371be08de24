// The lithophane toolkit: picture preparation, the resolution rule and the
// builder of the panel board.
#include "generators/Lithophane.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/MachineTargets.h"
#include "patterns/Pattern.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Every conversion from inches to board units rounds half up.
int units(double inches, int upm)
{
    return static_cast<int>(inches * upm + 0.5);
}

// The body's depth is the height that means the top of the relief; 0 reads as 1.
double fullScale(const Pattern& p)
{
    return p.body->depth > 0 ? p.body->depth : 1;
}

bool hasHeights(const Pattern& p)
{
    if (!p.body)
        return false;
    p.body->ensureFullRes();
    return p.body->grid != nullptr && p.body->width() > 0 && p.body->height() > 0;
}

// A copy with a body of its own (name, rise and resolution kept) whose grid
// may be written.
Pattern ownCopy(const Pattern& p)
{
    Pattern out(p, true);
    out.body->ensureFullRes();
    return out;
}

inline int med3(int a, int b, int c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// One 3 x 3 median pass over heights already truncated to whole numbers;
// the border rows and columns are copied as they are. Each column's three
// values are sorted once; the median of the nine is then the median of the
// largest low, the middle middle and the smallest high of three neighbouring
// columns. Plain loops over rows, so that the compiler can vectorise them.
void medianPass(const int* in, int* out, int w, int h)
{
    std::copy(in, in + static_cast<size_t>(w) * h, out);
    std::vector<int> lo(static_cast<size_t>(w)), mid(static_cast<size_t>(w)), hi(static_cast<size_t>(w));
    for (int y = 1; y < h - 1; ++y) {
        const int* a = in + static_cast<size_t>(y - 1) * w;
        const int* b = a + w;
        const int* c = b + w;
        for (int x = 0; x < w; ++x) {
            const int p = std::min(a[x], b[x]), q = std::max(a[x], b[x]);
            lo[x] = std::min(p, c[x]);
            hi[x] = std::max(q, c[x]);
            mid[x] = std::max(p, std::min(q, c[x]));
        }
        int* o = out + static_cast<size_t>(y) * w;
        for (int x = 1; x < w - 1; ++x) {
            const int l = std::max(std::max(lo[x - 1], lo[x]), lo[x + 1]);
            const int m = med3(mid[x - 1], mid[x], mid[x + 1]);
            const int u = std::min(std::min(hi[x - 1], hi[x]), hi[x + 1]);
            o[x] = med3(l, m, u);
        }
    }
}

Carving* addStrip(Board* board, const QString& name, int x, int y, int w, int h)
{
    auto* c = new Carving(board, Board::Face0, Carving::VectorOutline);
    const QPointF corners[] = {{double(x), double(y)},
                               {double(x), double(y + h)},
                               {double(x + w), double(y + h)},
                               {double(x + w), double(y)}};
    for (const QPointF& p : corners)
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->updateVertices(false);
    c->setAutoClose(true);
    c->updateVertices(true);
    // Four straight sides: no midpoints to offer and nothing to smooth.
    c->importedOutline = true;
    c->setName(name);
    c->setRegion(true);
    c->setDraft(2);
    c->setFeather(0);
    c->currentCut->setDepth(0);
    return c;
}

} // namespace

const QList<Lithophane::StandardSize>& Lithophane::standardSizes()
{
    static const QList<StandardSize> sizes = {{QStringLiteral("4 x 6"), 4, 6},
                                              {QStringLiteral("5 x 7"), 5, 7},
                                              {QStringLiteral("8 x 10"), 8, 10},
                                              {QStringLiteral("11 x 14"), 11, 14}};
    return sizes;
}

void Lithophane::toneRange(const Pattern& picture, double* low, double* high)
{
    if (low)
        *low = 0;
    if (high)
        *high = 1;
    if (!hasHeights(picture))
        return;
    const float* g = picture.body->grid;
    const long long cells = static_cast<long long>(picture.body->width()) * picture.body->height();
    const double full = fullScale(picture);
    std::vector<long long> bins(1024, 0);
    for (long long i = 0; i < cells; ++i) {
        const double v = std::floor(g[i] / full * 1023 + 0.5);
        bins[static_cast<size_t>(std::clamp(v, 0.0, 1023.0))]++;
    }
    const long long t = cells / 100;
    int lowBin = 0;
    long long run = 0;
    for (int b = 0; b < 1024; ++b) {
        run += bins[b];
        if (run > t) {
            lowBin = b;
            break;
        }
    }
    int highBin = 1023;
    run = 0;
    for (int b = 1023; b >= 0; --b) {
        run += bins[b];
        if (run > t) {
            highBin = b;
            break;
        }
    }
    if (highBin > lowBin) {
        if (low)
            *low = lowBin / 1023.0;
        if (high)
            *high = highBin / 1023.0;
    }
}

Pattern Lithophane::despeckle(const Pattern& picture)
{
    if (!hasHeights(picture) || picture.body->width() < 3 || picture.body->height() < 3)
        return picture;
    Pattern out = ownCopy(picture);
    const int w = out.body->width();
    const int h = out.body->height();
    const size_t cells = static_cast<size_t>(w) * h;
    // Every height is compared as its whole part; the border keeps its value.
    std::vector<int> whole(cells), scratch(cells);
    const float* src = picture.body->grid;
    for (size_t i = 0; i < cells; ++i)
        whole[i] = static_cast<int>(src[i]);
    medianPass(whole.data(), scratch.data(), w, h);
    medianPass(scratch.data(), whole.data(), w, h);
    float* o = out.body->grid;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            o[static_cast<size_t>(y) * w + x] = static_cast<float>(whole[static_cast<size_t>(y) * w + x]);
    out.body->renewSerial();
    return out;
}

Pattern Lithophane::contrast(const Pattern& picture, double amount)
{
    if (!hasHeights(picture) || amount <= 0)
        return picture;
    const float* g = picture.body->grid;
    const long long cells = static_cast<long long>(picture.body->width()) * picture.body->height();
    int smallest = static_cast<int>(g[0]);
    int largest = static_cast<int>(g[0]);
    for (long long i = 1; i < cells; ++i) {
        smallest = std::min(smallest, static_cast<int>(g[i]));
        largest = std::max(largest, static_cast<int>(g[i]));
    }
    largest = std::max(largest, 0);
    const double span = static_cast<double>(largest) - smallest;
    if (span <= 0)
        return picture;
    const double k = (amount - 1) * 2.2 + 1.6;
    std::array<double, 1024> table{};
    for (int j = 0; j < 1024; ++j) {
        double t = j / 1023.0;
        if (k > 0.000001)
            t = std::tanh((t - 0.5) * k) / (2 * std::tanh(0.5 * k)) + 0.5;
        table[j] = std::clamp(t, 0.0, 1.0);
    }
    Pattern out = ownCopy(picture);
    const double full = fullScale(picture);
    float* o = out.body->grid;
    for (long long i = 0; i < cells; ++i) {
        // 0 is an uncarved cell to every relief reader; the lightest tone
        // must stay a cell of the relief (its thinnest part), so the curve
        // lands on 1 .. full scale.
        if (g[i] == 0) {
            o[i] = 0;
            continue;
        }
        const double v = std::floor((g[i] - smallest) / span * 1023 + 0.5);
        const int index = static_cast<int>(std::clamp(v, 0.0, 1023.0));
        o[i] = static_cast<float>(1 + table[index] * (full - 1));
    }
    out.body->renewSerial();
    return out;
}

int Lithophane::upmFor(const QString& machine, bool rotary, double widthIn, double heightIn)
{
    if (rotary)
        return 128;
    const QString target = machine.isEmpty() ? MachineTargets::defaultTarget() : machine;
    if (target == QLatin1String(MachineTargets::_tarvishName) ||
        target == QLatin1String(MachineTargets::_tarvish2Name))
        return widthIn <= 10 && heightIn <= 10 ? 1024 : 512;
    return 128;
}

Board* Lithophane::buildBoard(const Pattern& picture, const Spec& spec)
{
    if (!hasHeights(picture)) {
        qDebug() << "Lithophane: no usable picture";
        return nullptr;
    }
    if (spec.widthIn <= 0 || spec.heightIn <= 0) {
        qDebug() << "Lithophane: board size is empty";
        return nullptr;
    }
    const bool cylinder = spec.rotary && spec.diameterIn > 0;
    int upm = upmFor(spec.machine, cylinder, spec.widthIn, spec.heightIn);
    if (spec.upm > 0 && spec.upm < upm)
        upm = spec.upm;
    const double thicknessIn = cylinder ? spec.diameterIn / 2 : 0.25;
    const int K = units(spec.widthIn, upm);
    const int H = units(spec.heightIn, upm);

    QRectF rect = spec.pictureRectIn;
    if (rect.width() <= 0 || rect.height() <= 0) {
        const double roomW = spec.widthIn - 2 * spec.borderIn;
        const double roomH = spec.heightIn - 2 * spec.borderIn;
        if (roomW <= 0 || roomH <= 0) {
            qDebug() << "Lithophane: the border leaves no room for the picture";
            return nullptr;
        }
        const int rows = picture.body->height();
        const double aspect = rows > 0 ? double(picture.body->width()) / rows : 1;
        QSizeF size(roomW, roomW / aspect);
        if (size.height() > roomH)
            size = QSizeF(roomH * aspect, roomH);
        rect = QRectF((spec.widthIn - size.width()) / 2, (spec.heightIn - size.height()) / 2, size.width(),
                      size.height());
    }
    // A picture under half a unit across would become a relief of no size.
    const int pw = units(rect.width(), upm);
    const int ph = units(rect.height(), upm);
    if (pw < 1 || ph < 1) {
        qDebug() << "Lithophane: the border leaves no room for the picture";
        return nullptr;
    }

    auto* board =
        new Board(upm, K, H, units(thicknessIn, upm), Board::Inches, QString(), false, false, false, false);
    board->lithophane = true;
    if (cylinder) {
        board->rotary = true;
        // The stock diameter (inches) and the radius the rotary finish
        // leaves standing (units).
        board->lithophaneReal = spec.diameterIn;
        board->coreRadius = units(spec.diameterIn * 0.5, upm);
    }
    if (!spec.machine.isEmpty())
        board->machineTarget = spec.machine;

    auto* pic =
        new Carving(board, Board::Face0, picture, units(rect.x(), upm), units(rect.y(), upm), pw, ph, 0);
    pic->setName(picture.name.isEmpty() ? QStringLiteral("Picture") : picture.name);
    pic->setFeather(units(0.25, upm));
    pic->setDraft(0);
    pic->setOptLevel(100);
    pic->currentCut->setDepth(units(0.125, upm));

    const int B = units(spec.borderIn, upm);
    if (B > 0) {
        const int F = B + units(0.07, upm);
        const struct {
            const char* name;
            int x, y, w, h;
        } strips[] = {{"Border Left", 0, 0, F, H},
                      {"Border Right", K - F, 0, F, H},
                      {"Border Bottom", 0, 0, K, F},
                      {"Border Top", 0, H - F, K, F}};
        for (const auto& s : strips)
            if (s.w >= 1 && s.h >= 1)
                addStrip(board, QString::fromLatin1(s.name), s.x, s.y, s.w, s.h);
    }
    return board;
}
