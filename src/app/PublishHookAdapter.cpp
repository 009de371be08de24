#include "app/PublishHookAdapter.h"

#include "templates/TemplateInfo.h"
#include "web/dialogs/PublishPatternDialog.h"

void PublishHookAdapter::install()
{
    static PublishHookAdapter adapter;
    TemplatePublishHook::setInstance(&adapter);
}

void PublishHookAdapter::publish(QWidget* parent, const QByteArray& project, const QImage& picture,
                                 const TemplateInfo& info)
{
    PublishPatternDialog dialog(project, picture, info, parent);
    dialog.exec();
}
