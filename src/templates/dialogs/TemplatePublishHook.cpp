#include "templates/dialogs/TemplatePublishHook.h"

namespace {
TemplatePublishHook* installed = nullptr;
}

TemplatePublishHook* TemplatePublishHook::instance()
{
    return installed;
}

void TemplatePublishHook::setInstance(TemplatePublishHook* hook)
{
    installed = hook;
}
