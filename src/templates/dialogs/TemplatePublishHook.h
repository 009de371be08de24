// What the template picker needs to publish a template to the store: the
// store's publishing dialog lives above the template libraries, so the
// application installs it here. Without one, publishing is not offered.
#pragma once

#include <QByteArray>
#include <QImage>

class QWidget;
struct TemplateInfo;

class TemplatePublishHook {
public:
    virtual ~TemplatePublishHook() = default;

    // The installed hook, or null.
    static TemplatePublishHook* instance();
    // Installs `hook` (not owned; nullptr removes it).
    static void setInstance(TemplatePublishHook* hook);

    // Runs the publishing dialog for the template, modally over `parent`:
    // `project` is the whole project file to upload, `picture` its picture
    // (may be null). The dialog reports its own results.
    virtual void publish(QWidget* parent, const QByteArray& project, const QImage& picture,
                         const TemplateInfo& info) = 0;
};
