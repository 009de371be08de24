// The start of a multi-step figure edit in the board's undo history.
#include "constraints/EditCheckPoint.h"

#include "core/Undo.h"

#include <QString>

EditCheckPoint::EditCheckPoint(Undo* history) : m_history(history)
{
    if (!m_history)
        return;
    m_mark = m_history->checkPoint(QString());
    m_position = m_history->position;
}

bool EditCheckPoint::rollBack()
{
    // When nothing was recorded there is nothing to undo, and the redo side
    // of the history stays as it was.
    if (m_history && m_history->position != m_position)
        m_history->undo(m_mark, true);
    return false;
}
