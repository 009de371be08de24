#include "editor/EditorHost.h"

EditorHost* EditorHost::instance()
{
    return dynamic_cast<EditorHost*>(ViewHost::instance());
}
