/*
 * Turns the validation codes recorded for an entity into text for the user. One table, shared by
 * the lists and built on first use, holds the description of each code at the index equal to the
 * code's number; a list itself stores only codes. The constructor asks for the table, so it exists
 * before the first code is recorded. From there addError appends codes, and getErrorStr looks each
 * one up and joins the texts.
 */
#include "dxf/DXFErrorList.h"

#include <QCoreApplication>

namespace {

// Copies the static rows into DXFError entries and translates each text on the way. The texts take
// the language of the translators installed at this moment; since table() calls this once, a
// translator installed later does not change them.
QList<DXFError> buildTable()
{
    struct Row {
        E_DXF_ERROR code;
        E_DXF_ERROR_SEVERITY severity;
        E_DXF_ENTITY_TYPE kind;
        // The untranslated source text, which is also the key for its translation; it points to a
        // string literal, so it stays valid.
        const char* text;
    };
    // The rows must follow the order of the enum, because a code is used as the index:
    // E_DXF_ERROR_LINE_POINTS_EQUAL is 1 and so has to be the second row. QT_TRANSLATE_NOOP only
    // marks a text for the translation tools and yields it unchanged; its context, DXFErrorList,
    // must match the one passed to translate below, or no translation is found. Each text ends in
    // a newline, which keeps the messages apart when getErrorStr joins them.
    static const Row rows[] = {
        {E_DXF_ERROR_NONE, E_DXF_ERROR_SEVERITY_NONE, E_DXF_ENTITY_TYPE_UNINITIALIZED,
         QT_TRANSLATE_NOOP("DXFErrorList", "No errors found.\n")},
        {E_DXF_ERROR_LINE_POINTS_EQUAL, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_LINE,
         QT_TRANSLATE_NOOP("DXFErrorList", "The start and end points of a line must not be equal.\n")},
        {E_DXF_ERROR_SPLINE_CONTROL_POINT_COUNT_MISMATCH, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_SPLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "The number of DXF Control Point Entities in the dxf file is not equal to the number "
                           "of control points value in the DXF Spline Entity.\n")},
        {E_DXF_ERROR_SPLINE_TOO_FEW_CONTROL_POINTS, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_SPLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "Invalid number of control points in spline. The number of control points must be "
                           "greater than or equal to the degree of the spline + 1.\n")},
        {E_DXF_ERROR_SPLINE_KNOT_COUNT_MISMATCH, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_SPLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "The number of DXF Knot Entities in the dxf file is not equal to the number of knots "
                           "value in the DXF Spline Entity.\n")},
        {E_DXF_ERROR_SPLINE_INVALID_KNOT_COUNT, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_SPLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "Invalid number of knots in spline. The number of knots should be equal to the number "
                           "of control points + the degree of the spline + 1.\n")},
        {E_DXF_ERROR_SPLINE_KNOTS_NOT_ASCENDING, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_SPLINE,
         QT_TRANSLATE_NOOP("DXFErrorList", "Invalid knot value. Knot values must be in ascending order.\n")},
        {E_DXF_ERROR_SPLINE_KNOT_MULTIPLICITY, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_SPLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "Invalid knot multiple found. The number of interior knots (knots with a value other "
                           "than zero or one), with the same value must be less than or equal to the degree of "
                           "the spline + 1.\n")},
        {E_DXF_ERROR_POLYLINE_UNSUPPORTED_FLAGS, E_DXF_ERROR_SEVERITY_WARNING, E_DXF_ENTITY_TYPE_POLYLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "One or more DXF Polyline Entity flag bits were set, but are not supported.\n")},
        {E_DXF_ERROR_POLYLINE_TOO_FEW_VERTICES, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_POLYLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "The number of vertices found for this polyline in the dxf file was zero or one. This "
                           "is not enough to define a polyline.\n")},
        {E_DXF_ERROR_POLYLINE_VERTEX_COUNT_MISMATCH, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_POLYLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "The number of vertices given by the DXF Polyline Entity is not equal to the number "
                           "of DXF Vertex Entities found for this polyline in the dxf file.\n")},
        {E_DXF_ERROR_POLYLINE_DUPLICATE_VERTICES, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_POLYLINE,
         QT_TRANSLATE_NOOP("DXFErrorList", "Two consecutive polyline vertices must not be at the same location.\n")},
        {E_DXF_ERROR_POLYLINE_INVALID_ARC, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_POLYLINE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "One or more circular arc segments of the DXF Polyline Entity is not valid.\n")},
        {E_DXF_ERROR_ELLIPSE_MAJOR_POINT_AT_CENTER, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_ELLIPSE,
         QT_TRANSLATE_NOOP("DXFErrorList", "The Major Radius Point must not be equal to the center point.\n")},
        {E_DXF_ERROR_ELLIPSE_ZERO_RATIO, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_ELLIPSE,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "The ratio of the minor axis to the major axis must not be equal to zero.\n")},
        {E_DXF_ERROR_ELLIPSE_EQUAL_ANGLES, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_ELLIPSE,
         QT_TRANSLATE_NOOP("DXFErrorList", "The start and end angles must not be equal.\n")},
        {E_DXF_ERROR_ELLIPSE_START_ANGLE_RANGE, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_ELLIPSE,
         QT_TRANSLATE_NOOP("DXFErrorList", "The start angle must be in the range 0 degrees to 360 degrees.\n")},
        {E_DXF_ERROR_ELLIPSE_END_ANGLE_RANGE, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_ELLIPSE,
         QT_TRANSLATE_NOOP("DXFErrorList", "The end angle must be in the range 0 degrees to 360 degrees.\n")},
        {E_DXF_ERROR_ARC_EQUAL_ANGLES, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_CIRCULAR_ARC,
         QT_TRANSLATE_NOOP("DXFErrorList", "The start and end angles must not be equal.\n")},
        {E_DXF_ERROR_NOT_FINITE, E_DXF_ERROR_SEVERITY_ERROR, E_DXF_ENTITY_TYPE_UNINITIALIZED,
         QT_TRANSLATE_NOOP("DXFErrorList",
                           "A coordinate, size or angle of this entity is not a finite number or is larger than "
                           "1e9.\n")},
    };
    // Stops the build when a code is added to the enum without a row here; both counts are 20 now.
    // Only the count is compared: two rows in swapped places would compile and show the wrong
    // text.
    static_assert(sizeof rows / sizeof rows[0] == E_DXF_ERROR_COUNT, "one row per code");
    QList<DXFError> table;
    for (const Row& row : rows)
        table.append(DXFError(row.code, row.severity, row.kind, QCoreApplication::translate("DXFErrorList", row.text)));
    return table;
}

} // namespace

DXFErrorList::DXFErrorList()
{
    table();
}

const QList<DXFError>& DXFErrorList::table()
{
    // A local static is initialized by the first call only, even when several threads arrive
    // together. The list is never changed afterwards, so callers may hold on to the reference.
    static const QList<DXFError> entries = buildTable();
    return entries;
}

void DXFErrorList::addError(E_DXF_ERROR error)
{
    _errors.append(error);
}

// A code that was recorded twice appears twice, and a list without codes gives an empty text.
QString DXFErrorList::getErrorStr() const
{
    QString text;
    const QList<DXFError>& entries = table();
    // The bounds are tested before the code serves as an index: 0 to 19 pass, and any other number
    // is skipped without a message.
    for (E_DXF_ERROR code : _errors)
        if (code >= 0 && code < entries.size())
            text += QStringLiteral("Error: ") + entries[code]._description;
    return text;
}
