/*
 * Keeps owned events in a list with m_position as the border: those below it count as applied,
 * those from it on as undone. undo moves the border down and redo moves it up by one user step,
 * then both set the buttons and call afterChange. push and clear set the buttons themselves and do
 * not call it.
 */
#include "slicer/StlUndoStack.h"

#include "slicer/StlUndoEvent.h"

#include <QAbstractButton>

StlUndoStack::StlUndoStack(QAbstractButton* undoButton, QAbstractButton* redoButton)
    : m_undo(undoButton), m_redo(redoButton)
{
    if (m_undo)
        m_undo->setEnabled(false);
    if (m_redo)
        m_redo->setEnabled(false);
}

StlUndoStack::~StlUndoStack()
{
    qDeleteAll(m_events);
}

void StlUndoStack::push(StlUndoEvent* event)
{
    while (m_position < m_events.size())
        delete m_events.takeLast();
    m_events.append(event);
    m_position = int(m_events.size());
    if (m_undo)
        m_undo->setEnabled(true);
    if (m_redo)
        m_redo->setEnabled(false);
}

void StlUndoStack::undo()
{
    while (m_position > 0) {
        --m_position;
        StlUndoEvent* event = m_events[m_position];
        if (!event->undone) {
            event->undone = true;
            event->undo();
        }
        // Stops once the event below closes an earlier step. With endsStep false only on the
        // middle one of three events, undo from position 3 takes back two and stops at 1.
        if (m_position == 0 || m_events[m_position - 1]->endsStep)
            break;
    }
    _updateButtons();
}

void StlUndoStack::redo()
{
    while (m_position < m_events.size()) {
        StlUndoEvent* event = m_events[m_position];
        ++m_position;
        if (event->undone) {
            event->undone = false;
            event->redo();
        }
        if (event->endsStep)
            break;
    }
    _updateButtons();
}

void StlUndoStack::clear()
{
    if (m_undo)
        m_undo->setEnabled(false);
    if (m_redo)
        m_redo->setEnabled(false);
    qDeleteAll(m_events);
    m_events.clear();
    m_position = 0;
}

void StlUndoStack::_updateButtons()
{
    if (m_undo)
        m_undo->setEnabled(m_position != 0);
    if (m_redo)
        m_redo->setEnabled(m_position < m_events.size());
    if (afterChange)
        afterChange();
}
