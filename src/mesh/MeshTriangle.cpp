/*
 * Keeps one triangle limit for the whole program, which can be lowered but never raised above its
 * default, and words the note with the limit then in force.
 */
#include "mesh/MeshTriangle.h"

namespace {
constexpr qsizetype DefaultTriangleLimit = 40000000;
qsizetype g_triangleLimit = DefaultTriangleLimit;

// Thousands grouped with commas, as the note shows the limit.
QString grouped(qsizetype n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}
} // namespace

qsizetype MeshLimits::triangleLimit()
{
    return g_triangleLimit;
}

void MeshLimits::setTriangleLimit(qsizetype limit)
{
    // Zero, a negative value or anything from 40,000,000 up restores the default.
    g_triangleLimit = limit > 0 && limit < DefaultTriangleLimit ? limit : DefaultTriangleLimit;
}

QString MeshLimits::triangleLimitNote()
{
    return QStringLiteral("The model has more than %1 triangles; the rest were left out.")
        .arg(grouped(g_triangleLimit));
}
