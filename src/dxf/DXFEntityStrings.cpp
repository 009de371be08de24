/*
 * Turns entity types, polyline types and flag words into display text. The tables hold
 * untranslated source strings marked for Qt's translation tools, and the lookup happens on each
 * call, so the result follows the translators installed at that moment. Numeric values index the
 * tables directly, which ties the order of the entries to the enums and flag bits. Values outside
 * a type table yield a fixed message instead of a failure.
 */
#include "dxf/DXFEntityStrings.h"

#include <QCoreApplication>

DXFEntityStrings DXFEntityStrings::s_rInstance;

namespace {

// The index is the bit number: entry 0 stands for flag 1, entry 2 for flag 4.
const char* const kSplineFlags[5] = {
    QT_TRANSLATE_NOOP("DXFEntityStrings", "Closed"), QT_TRANSLATE_NOOP("DXFEntityStrings", "Periodic"),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "Rational"), QT_TRANSLATE_NOOP("DXFEntityStrings", "Planar"),
    // Bit 16, held but never shown.
    QT_TRANSLATE_NOOP("DXFEntityStrings", "Linear")};

const char* const kPolylineFlags[8] = {
    QT_TRANSLATE_NOOP("DXFEntityStrings", "This is a closed polyline (or a polygon mesh closed in the M direction)."),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "Curve-fit vertices have been added."),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "Spline-fit vertices have been added."),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "This is a 3D polyline."),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "This is a 3D polygon mesh."),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "The polygon mesh is closed in the N direction."),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "The polyline is a polyface mesh."),
    QT_TRANSLATE_NOOP("DXFEntityStrings",
                      "The linetype pattern is generated continuously around the vertices of this polyline.")};

// Indexed by the numeric value of E_DXF_ENTITY_TYPE, so entries must not be reordered alone. These
// are also the first names of new entities, which DXFEntityList::numberEntities extends, as in
// "Line" to "Line1".
const char* const kEntityNames[8] = {
    QT_TRANSLATE_NOOP("DXFEntityStrings", "Uninitialized"), QT_TRANSLATE_NOOP("DXFEntityStrings", "Line"),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "CircularArc"),   QT_TRANSLATE_NOOP("DXFEntityStrings", "Ellipse"),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "Polyline"),      QT_TRANSLATE_NOOP("DXFEntityStrings", "Vertex"),
    QT_TRANSLATE_NOOP("DXFEntityStrings", "Spline"),        QT_TRANSLATE_NOOP("DXFEntityStrings", "BezierSpline")};

const char* const kPolylineKinds[3] = {QT_TRANSLATE_NOOP("DXFEntityStrings", "Uninitialized"),
                                       QT_TRANSLATE_NOOP("DXFEntityStrings", "POLYLINE"),
                                       QT_TRANSLATE_NOOP("DXFEntityStrings", "LWPOLYLINE")};

QString stringsTr(const char* text)
{
    // The context has to equal the one in the QT_TRANSLATE_NOOP marks, or no translation is found
    // and Qt returns the source text.
    return QCoreApplication::translate("DXFEntityStrings", text);
}

// Writes one line per set bit, lowest first, each with two tabs in front and a newline behind.
// Spline flags of 5 have bits 0 and 2 set and give "Closed" and "Rational". Bits from 16 upwards
// add nothing, so 16 alone gives an empty string and not the "No flags set." text.
QString flagLines(int flags, const char* const* texts)
{
    if (flags == 0)
        return stringsTr("No flags set.");
    QString out;
    for (int bit = 0; bit < 4; ++bit)
        if (flags & (1 << bit))
            out += QStringLiteral("\t\t") + stringsTr(texts[bit]) + QLatin1Char('\n');
    return out;
}

} // namespace

QString DXFEntityStrings::getEntityTypeName(E_DXF_ENTITY_TYPE type) const
{
    const int kind = int(type); // any value a record holds
    if (kind >= 0 && kind <= 7)
        return stringsTr(kEntityNames[kind]);
    // The value 8 lies past the end of the table and shares the name of entry 0.
    if (kind == 8)
        return stringsTr(kEntityNames[0]);
    return QStringLiteral("Invalid entityType passed to DXFConsts::getEntityTypeName");
}

QString DXFEntityStrings::getPolylineEntityTypeStr(E_DXF_POLYLINE_ENTITY_TYPE type) const
{
    // Works on the plain number, so a value outside the enum's names reaches the message below
    // instead of reading past the table.
    const int kind = int(type);
    if (kind >= 0 && kind <= 2)
        return stringsTr(kPolylineKinds[kind]);
    return QStringLiteral("Invalid polylineEntityType passed to DXFConsts::getPolylineEntityTypeStr().");
}

QString DXFEntityStrings::getSplineFlagStr(int flags) const
{
    return flagLines(flags, kSplineFlags);
}

QString DXFEntityStrings::getPolylineFlagStr(int flags) const
{
    return flagLines(flags, kPolylineFlags);
}
