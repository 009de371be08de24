/*
 * Holds the process-wide pointer to the installed board view, null until one is set.
 */
#include "library/dialogs/ActiveBoardView.h"

namespace {
ActiveBoardView* s_instance = nullptr;
}

ActiveBoardView* ActiveBoardView::instance()
{
    return s_instance;
}

void ActiveBoardView::setInstance(ActiveBoardView* view)
{
    s_instance = view;
}
