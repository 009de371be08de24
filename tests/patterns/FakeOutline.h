// A small stand-in for the curve layer's outlines: polygons under a scale and
// a turn, rasterised cell by cell at cell centres, with a record of its own.
#pragma once

#include "core/Fio.h"
#include "patterns/PatternOutline.h"
#include "patterns/PatternOutlineProvider.h"

#include <QPolygonF>

#include <cmath>
#include <memory>

// Keeps polygons in a list shared between copies, while scale, angle and the centerline flag
// belong to each object. Transforming methods leave the polygons alone and return a new outline
// with other factors; the bounding box and the mask apply these through map() as they read the
// points. The saved record and items() use the raw points instead. The provider at the end creates
// such outlines from a record or from text and remembers the arguments it was given.
class FakeOutline : public PatternOutline {
public:
    // Starts with a list even when no shapes are given, because the other methods dereference it
    // unchecked.
    explicit FakeOutline(QList<QPolygonF> shapes = {}) : polygons(std::make_shared<QList<QPolygonF>>(shapes))
    {
        ++alive;
    }
    // Shares the polygon list and leaves updates at 0 for the new object. It has to count itself,
    // since the destructor lowers alive for copies as well.
    FakeOutline(const FakeOutline& o)
        : PatternOutline(), polygons(o.polygons), sx(o.sx), sy(o.sy), angle(o.angle), centerline(o.centerline)
    {
        ++alive;
    }
    ~FakeOutline() override { --alive; }

    static FakeOutline* rect(double x1, double y1, double x2, double y2)
    {
        return new FakeOutline({QPolygonF({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}})});
    }

    // Scales first, then turns about the origin. With sx 3, sy 1 and a quarter turn, (2, 1)
    // becomes (6, 1) and then (-1, 6), up to rounding.
    QPointF map(const QPointF& p) const
    {
        const double x = p.x() * sx, y = p.y() * sy;
        return {x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle)};
    }

    PatternOutline* copy() const override { return new FakeOutline(*this); }
    PatternOutline* deepCopy() const override
    {
        auto* c = new FakeOutline(*this);
        // The copy made above still shares the list; replacing it here separates the two.
        c->polygons = std::make_shared<QList<QPolygonF>>(*polygons);
        ++deepCopies;
        return c;
    }
    void setCenterline(bool on) override { centerline = on; }
    void update() override { ++updates; }
    TykMath::Rect2d boundingBox() const override
    {
        TykMath::Rect2d box;
        bool first = true;
        for (const QPolygonF& poly : *polygons) {
            for (const QPointF& p : poly) {
                const QPointF m = map(p);
                // The first point starts the box, so the default box is not merged in. Without
                // points the default box is returned.
                if (first)
                    box = TykMath::Rect2d(TykMath::Point2d(m.x(), m.y()), TykMath::Point2d(m.x(), m.y()));
                else
                    box |= TykMath::Point2d(m.x(), m.y());
                first = false;
            }
        }
        return box;
    }
    PatternOutline* rotated(double radians) const override
    {
        auto* c = new FakeOutline(*this);
        c->angle += radians;
        return c;
    }
    // Mirrors about the origin, not the outline's middle: a box from 0 to 10 flipped horizontally
    // spans -10 to 0.
    PatternOutline* flipped(bool h, bool v) const override { return scaled(h ? -1 : 1, v ? -1 : 1, 1); }
    PatternOutline* scaled(double x, double y, double) const override
    {
        auto* c = new FakeOutline(*this);
        // Factors multiply, so two flips cancel. As map() scales before it turns, they act along
        // the unturned axes.
        c->sx *= x;
        c->sy *= y;
        return c;
    }
    bool save(Fio* fio) const override
    {
        // The order is tag, polygon count, then per polygon its point count and x, y pairs; load()
        // must read the same order. The first failed write stops all later ones. Scale and angle
        // are not stored, so a loaded outline starts at 1 and 0.
        bool ok = fio->writeInt(0x7E57) && fio->writeInt(static_cast<int>(polygons->size()));
        for (const QPolygonF& poly : *polygons) {
            ok = ok && fio->writeInt(static_cast<int>(poly.size()));
            for (const QPointF& p : poly)
                ok = ok && fio->writeFloat(p.x()) && fio->writeFloat(p.y());
        }
        return ok;
    }
    static FakeOutline* load(Fio* fio)
    {
        int magic = 0, n = 0;
        if (!fio->readInt(&magic) || !fio->readInt(&n))
            return nullptr;
        // Checked before any polygon is read, so a foreign record ends here with an error set and
        // null returned.
        if (magic != 0x7E57 || n < 0) {
            fio->setError(QStringLiteral("not an outline"));
            return nullptr;
        }
        QList<QPolygonF> shapes;
        for (int i = 0; i < n; ++i) {
            int m = 0;
            if (!fio->readInt(&m))
                return nullptr;
            QPolygonF poly;
            for (int k = 0; k < m; ++k) {
                double x = 0, y = 0;
                if (!fio->readFloat(&x) || !fio->readFloat(&y))
                    return nullptr;
                poly.append({x, y});
            }
            shapes.append(poly);
        }
        return new FakeOutline(shapes);
    }
    QList<Item> items() const override
    {
        QList<Item> out;
        for (const QPolygonF& poly : *polygons) {
            for (qsizetype k = 0; k < poly.size(); ++k) {
                // The modulo joins the last point to the first: four points give four edges,
                // followed by the default item that ends each polygon.
                const QPointF a = poly[k], b = poly[(k + 1) % poly.size()];
                Item item;
                item.kind = 1;
                item.start = TykMath::Point3d(a.x(), a.y(), 0);
                item.end = TykMath::Point3d(b.x(), b.y(), 0);
                out.append(item);
            }
            out.append(Item());
        }
        return out;
    }
    std::vector<uint32_t> genMask(const TykMath::Rect2di& r, bool) const override
    {
        // Row by row from the corner of r; the cast makes the product size_t, so it cannot
        // overflow int.
        std::vector<uint32_t> codes(static_cast<size_t>(r.width()) * r.height(), 0);
        for (int j = 0; j < r.height(); ++j) {
            for (int i = 0; i < r.width(); ++i) {
                const QPointF centre(r.x1 + i + 0.5, r.y1 + j + 0.5);
                bool inside = false;
                for (const QPolygonF& poly : *polygons) {
                    QPolygonF placed;
                    for (const QPointF& p : poly)
                        placed.append(map(p));
                    if (placed.containsPoint(centre, Qt::OddEvenFill))
                        inside = !inside;
                }
                codes[static_cast<size_t>(j) * r.width() + i] = inside ? 3 : 0;
            }
        }
        return codes;
    }

    std::shared_ptr<QList<QPolygonF>> polygons;
    double sx = 1;
    double sy = 1;
    double angle = 0;
    bool centerline = false;
    int updates = 0;
    // Both counters span all outlines and are not reset here, so compare against a value taken
    // beforehand.
    static inline int alive = 0;
    static inline int deepCopies = 0;
};

class FakeOutlineProvider : public PatternOutlineProvider {
public:
    PatternOutline* load(Fio* fio) override { return FakeOutline::load(fio); }
    // A box 10 cells per character wide and 12 tall.
    PatternOutline* generateGlyphs(const QString& text, const QList<QPoint>& offsets, const QString& family,
                                   int pointSize, int weight, const QString& style, bool underline,
                                   bool strikeOut, int align, int arcDegrees) override
    {
        lastText = text;
        lastOffsets = offsets;
        lastFamily = family;
        lastPointSize = pointSize;
        lastWeight = weight;
        lastStyle = style;
        lastUnderline = underline;
        lastStrikeOut = strikeOut;
        lastAlign = align;
        lastArc = arcDegrees;
        // Only the text length shapes the box: "abc" gives 30 by 12. The caller gets a new object.
        return FakeOutline::rect(0, 0, 10.0 * text.size(), 12);
    }

    // Overwritten by each generateGlyphs() call, so only the latest arguments can be checked.
    QString lastText;
    QList<QPoint> lastOffsets;
    QString lastFamily;
    int lastPointSize = 0;
    int lastWeight = 0;
    QString lastStyle;
    bool lastUnderline = false;
    bool lastStrikeOut = false;
    int lastAlign = 0;
    int lastArc = 0;
};
