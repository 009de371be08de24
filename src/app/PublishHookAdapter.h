// The store's publish dialog behind the template picker's publish command
// (the template's project file and picture) and the main window's share
// command (the open project), both taken from memory.
#pragma once

#include "mainwindow/providers/FileProviders.h"
#include "templates/dialogs/TemplatePublishHook.h"

class ProjectShareAdapter : public ProjectShareProvider {
public:
    void share(QWidget* parent, const QByteArray& project, const QString& fileName, const QImage& picture,
               const QString& title, const QStringList& bits, const QStringList& boards,
               std::function<QImage()> freshPicture) override;
};

class PublishHookAdapter : public TemplatePublishHook {
public:
    // Installs the one adapter; idempotent.
    static void install();

    void publish(QWidget* parent, const QByteArray& project, const QImage& picture, const TemplateInfo& info) override;
};
