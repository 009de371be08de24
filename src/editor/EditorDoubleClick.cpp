// The board view's double click: opens the editor that fits what was clicked,
// or picks one carving out of its group.
#include "editor/BoardEditor.h"

#include "views/GLWin.h"

#include <QMouseEvent>

BoardEditor::InputMode BoardEditor::baseDoubleClick(QMouseEvent* event)
{
    return GLWin::mouseDblPress(event);
}

BoardEditor::InputMode BoardEditor::mouseDblPress(QMouseEvent* event)
{
    return baseDoubleClick(event);
}
