// The limits the hole dialogs share: the stock bit they start with and, for
// a library without it, the values a bit would otherwise give. Inches.
#pragma once

#include "bits/Bit.h"
#include "board/Board.h"

#include "widgets/TYKDoubleValidator.h"

#include <QIntValidator>
#include <QLineEdit>

#include <algorithm>

namespace HoleLimits {

inline const char* const cuttingBitName = "1/8\" Cutting";

// Without a bit: the narrowest width, the deepest pass (and the pass a
// mortise starts with); the depth is then limited by the board alone.
constexpr double noBitWidth = 0.03;
constexpr double noBitMaxPass = 0.125;
constexpr double noBitStartPass = 0.06;
constexpr double minPass = 0.002;
constexpr double maxDiameter = 999.999;
// The smallest bore or cone diameter.
constexpr double minExtraDiameter = 0.002;
constexpr double cmPerInch = 2.54;

// Display units per inch: the fields show centimetres on a metric board.
inline double displayScale(const Board* b)
{
    return b && b->isMetric() ? cmPerInch : 1.0;
}

// The board's extent through the face, in inches.
inline double thicknessOf(const Board* b, int face)
{
    const double perInch = b ? b->unitsPerInch() : 0;
    return perInch > 0 ? b->faceDepthUnits(face) / perInch : 0;
}

// How deep the bit may go into the board, in inches.
inline double depthLimit(const Bit* bit, double thickness)
{
    return bit ? std::min(thickness, double(bit->maxDepth())) : thickness;
}

// A field's number divided by the display scale. A text outside the field's
// range, or unreadable, reads as the field's check corrects it, so an empty
// or negative entry is never handed on as a size of 0 or less (an empty
// field that may be empty reads as 0). The check itself is not run on a
// good text: it would clear the mark of an earlier correction.
inline double readField(const QLineEdit* edit, double scale)
{
    QString text = edit->text().trimmed();
    bool ok = false;
    double value = text.toDouble(&ok);
    const auto* v = qobject_cast<const QDoubleValidator*>(edit->validator());
    const auto* tyk = qobject_cast<const TYKDoubleValidator*>(v);
    if (text.isEmpty() && tyk && tyk->emptyAllowed())
        return 0.0;
    if (v && (!ok || value < v->bottom() || value > v->top())) {
        v->fixup(text);
        value = text.toDouble(&ok);
    }
    return ok ? value / scale : 0.0;
}

// The whole-number counterpart (no scale).
inline int readIntField(const QLineEdit* edit)
{
    QString text = edit->text().trimmed();
    bool ok = false;
    int value = text.toInt(&ok);
    if (const auto* v = qobject_cast<const QIntValidator*>(edit->validator());
        v && (!ok || value < v->bottom() || value > v->top())) {
        v->fixup(text);
        value = text.toInt(&ok);
    }
    return ok ? value : 0;
}

} // namespace HoleLimits
