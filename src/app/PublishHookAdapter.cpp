#include "app/PublishHookAdapter.h"

#include "templates/TemplateInfo.h"
#include "web/dialogs/PublishPatternDialog.h"

void PublishHookAdapter::install()
{
    static PublishHookAdapter adapter;
    TemplatePublishHook::setInstance(&adapter);
    static ProjectShareAdapter share;
    ProjectShareProvider::setInstance(&share);
}

void ProjectShareAdapter::share(QWidget* parent, const QByteArray& project, const QString& fileName,
                                const QImage& picture, const QString& title, const QStringList& bits,
                                const QStringList& boards, std::function<QImage()> freshPicture)
{
    PublishPatternDialog dialog(project, fileName, picture, title, bits, boards, std::move(freshPicture), parent);
    dialog.exec();
}

void PublishHookAdapter::publish(QWidget* parent, const QByteArray& project, const QImage& picture,
                                 const TemplateInfo& info)
{
    PublishPatternDialog dialog(project, picture, info, parent);
    dialog.exec();
}
