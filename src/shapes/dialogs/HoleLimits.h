// The limits the hole dialogs share: the stock bit they start with and, for
// a library without it, the values a bit would otherwise give. Inches.
#pragma once

#include "bits/Bit.h"
#include "board/Board.h"

#include <QLineEdit>
#include <QValidator>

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

// A field's number divided by the display scale. A text the field's check
// does not accept reads as the check corrects it, so an empty or negative
// entry is never handed on as a size of 0 or less; without a check an
// unreadable text reads as 0.
inline double readField(const QLineEdit* edit, double scale)
{
    QString text = edit->text().trimmed();
    if (const QValidator* v = edit->validator()) {
        int pos = 0;
        if (v->validate(text, pos) != QValidator::Acceptable)
            v->fixup(text);
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value / scale : 0.0;
}

} // namespace HoleLimits
