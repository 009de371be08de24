// "--thumb": pattern thumbnails rendered through an off-screen pattern view.
#include "app/ToolModes.h"

#include "patterns/Pattern.h"
#include "views/GLWin.h"
#include "views/PatternWin.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QOpenGLContext>
#include <QPixmap>
#include <QThread>

#include <cstdio>
#include <memory>

namespace ToolModes {

namespace {

struct Job {
    QString source;
    QString output;
};

// Anything that is not a folder becomes a single job with `output` as the file name; a missing
// source is therefore noticed only when it is loaded. For a folder, `output` is a folder too and
// is created with its parents.
QList<Job> jobsFor(const QString& source, const QString& output)
{
    QList<Job> jobs;
    if (!QFileInfo(source).isDir())
        return {{source, output}};
    QDir().mkpath(output);
    // Links to folders are not followed: a link up the tree would never end.
    QDirIterator it(source, {QStringLiteral("*.ptn")}, QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (!file.fileName().endsWith(QLatin1String(".ptn"), Qt::CaseInsensitive))
            continue;
        // Subfolders are not kept: Birds/Owl.ptn becomes Owl.png directly in the output folder.
        // Only the last suffix is dropped, so Oak.v2.ptn becomes Oak.v2.png.
        jobs.append({file.filePath(), output + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".png")});
    }
    return jobs;
}

} // namespace

// Returns 1 when there is nothing to draw, no OpenGL, or at least one failed pattern. A failure
// does not stop the remaining jobs.
int thumbnails(const QStringList& args)
{
    initCursors();
    const QString source = pathArgument(args, 2);
    const QString output = pathArgument(args, 3);
    int width = 500, height = 500;
    if (args.size() >= 6) {
        width = args.at(4).toInt();
        height = args.at(5).toInt();
        // One bad value resets both sides: "300 abc" reads as 300 and 0 and gives 500 by 500.
        if (width <= 0 || height <= 0)
            width = height = 500;
    }

    // The shared lighting, before any view exists.
    GLWin::_ambientLight = 2;
    GLWin::_lightPos = 0;
    GLWin::_perspectiveLevel = 3;

    const QList<Job> jobs = jobsFor(source, output);
    if (jobs.isEmpty()) {
        std::fprintf(stderr, "--thumb: no .ptn files found under %s\n", source.toLocal8Bit().constData());
        return 1;
    }

    // The thumbnails are drawn by OpenGL; the offscreen platform has it only
    // through a display.
    if (QOpenGLContext probe; !probe.create()) {
        std::fprintf(stderr, "--thumb: no OpenGL to render with: it needs a display%s\n",
                     qEnvironmentVariableIsEmpty("DISPLAY") ? " (DISPLAY is not set)" : "");
        return 1;
    }

    auto widget = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                                         Qt::NoDropShadowWindowHint | Qt::Tool);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    // Lets show() below go through the usual creation and layout without a window appearing on the
    // screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->resize(width, height);
    auto* area = new ViewArea(widget.get());
    area->allowHBar(false);
    area->allowVBar(false);
    area->setGeometry(0, 0, width, height);
    auto* view = new PatternWin(area, "ThumbTool");
    view->enableTexture(false);
    view->enableRender(false);
    view->setFastStepSize(1);
    view->setGoodStepSize(1);
    view->arcBall().setRadius(2.0);
    area->setChild(view, view);
    area->updateArea(false);
    widget->show();
    // Ordinary repaints are switched off; the images come from renderPixmap() alone.
    view->setUpdatesEnabled(false);
    // Gives the events from showing and resizing about a quarter of a second to be handled before
    // the first picture.
    for (int i = 0; i < 25; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }

    int rendered = 0, failed = 0;
    for (const Job& job : jobs) {
        // An existing picture is kept and counted as rendered, so a stopped run can be continued.
        // To redraw a changed pattern, its PNG has to be deleted first.
        if (QFileInfo::exists(job.output)) {
            ++rendered;
            continue;
        }
        // Named and flushed before loading, so a crash can be traced to its pattern.
        std::fprintf(stderr, "RENDER %s\n", job.source.toLocal8Bit().constData());
        std::fflush(stderr);
        Pattern pattern;
        if (!pattern.load(job.source, true) || !pattern.body || (!pattern.body->grid && !pattern.body->isReduced())) {
            std::fprintf(stderr, "--thumb: load failed: %s\n", job.source.toLocal8Bit().constData());
            ++failed;
            continue;
        }
        // The order matters: the view is reset for the new pattern and pending events are handled
        // before the picture is taken, so nothing of the previous job's view carries over.
        view->setPattern(pattern);
        area->resetView();
        QCoreApplication::processEvents();
        const QPixmap pixmap = view->renderPixmap(width, height);
        if (pixmap.isNull() || !pixmap.save(job.output, "PNG")) {
            std::fprintf(stderr, "--thumb: render/save failed: %s\n", job.output.toLocal8Bit().constData());
            ++failed;
            continue;
        }
        ++rendered;
        // Pictures skipped above do not reach this point, and a single job prints no progress.
        if (jobs.size() > 1 && rendered % 50 == 0) {
            std::printf("  ...%d/%d\n", rendered, int(jobs.size()));
            std::fflush(stdout);
        }
    }
    std::printf("--thumb: rendered %d, failed %d\n", rendered, failed);
    std::fflush(stdout);
    return failed ? 1 : 0;
}

} // namespace ToolModes
