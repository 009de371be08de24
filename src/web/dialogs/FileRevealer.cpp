#include "web/dialogs/FileRevealer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

class DesktopFileRevealer : public FileRevealer {
public:
    bool reveal(const QString& path) override
    {
        // The folder itself, opened by the desktop: no script carries the
        // path, so no character in it can change what runs.
        const QFileInfo file(path);
        const QString folder = file.isDir() ? file.absoluteFilePath() : file.absolutePath();
        if (!QFileInfo(folder).isDir())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
};

FileRevealer* s_revealer = nullptr;

} // namespace

FileRevealer* FileRevealer::instance()
{
    static DesktopFileRevealer desktop;
    return s_revealer ? s_revealer : &desktop;
}

void FileRevealer::setInstance(FileRevealer* revealer)
{
    s_revealer = revealer;
}
