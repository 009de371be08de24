// The template picker's publish command: the store's publish dialog for the
// template's project file and picture, taken from memory.
#pragma once

#include "templates/dialogs/TemplatePublishHook.h"

class PublishHookAdapter : public TemplatePublishHook {
public:
    // Installs the one adapter; idempotent.
    static void install();

    void publish(QWidget* parent, const QByteArray& project, const QImage& picture, const TemplateInfo& info) override;
};
