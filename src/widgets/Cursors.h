// The program's own mouse cursors (zoom, pick, merge, magic wand, fill, rotate,
// pan...) as shared global objects, redrawn in place when the cursor scale changes.
#pragma once

class QCursor;

// Created once by initCursors() and never freed; widgets may hold them by
// pointer and see the new picture the next time they set the cursor.
extern QCursor* magCursor;
extern QCursor* magMinusCursor;
extern QCursor* magPlusCursor;
extern QCursor* magZoomCursor;
extern QCursor* mergeCursor;
extern QCursor* badPtrCursor;
extern QCursor* dropperCursor;
extern QCursor* fDiagCursor;
extern QCursor* bDiagCursor;
extern QCursor* horCursor;
extern QCursor* verCursor;
extern QCursor* vertexCursor;
extern QCursor* moveCursor;
extern QCursor* attachCursor;
extern QCursor* myArrowCursor;
extern QCursor* busyCursor;
extern QCursor* myForbiddenCursor;
extern QCursor* crosshairCursor;
extern QCursor* crosshair_plusCursor;
extern QCursor* crosshair_minusCursor;
extern QCursor* magicwandCursor;
extern QCursor* magicwand_plusCursor;
extern QCursor* magicwand_minusCursor;
extern QCursor* filltoolCursor;
extern QCursor* rotateCursor;
extern QCursor* panCursor;
extern QCursor* smallPanCursor;
extern QCursor* queryCursor;
extern QCursor* toggleTangentCursor;

// The enlargement of every bitmap cursor, always within [1, 4].
double cursorScale();
// Clamps into [1, 4] and stores; the cursors change only at reloadCursors().
void setCursorScale(double scale);
// Creates every cursor object with its system shape, then loads the bitmaps.
void initCursors();
// Redraws every bitmap cursor at the current scale. At scale 1 the arrow,
// vertex, busy and forbidden cursors go back to the system's own shapes.
void reloadCursors();

class QWidget;

// Gives the widget the cursor, and every child widget that still shows the
// arrow, the cursor of the previous call or this cursor, recursively; a child
// with another (special) cursor keeps it with its whole subtree. Remembers the
// cursor for the next call and returns the remembered copy.
const QCursor* setWidgetCursors(QWidget* widget, const QCursor* cursor);
