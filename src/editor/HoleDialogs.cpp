#include "editor/HoleDialogs.h"

namespace {
HoleDialogs* s_dialogs = nullptr;
}

HoleDialogs::~HoleDialogs()
{
    if (s_dialogs == this)
        s_dialogs = nullptr;
}

void HoleDialogs::setInstance(HoleDialogs* dialogs)
{
    s_dialogs = dialogs;
}

HoleDialogs* HoleDialogs::instance()
{
    return s_dialogs;
}
