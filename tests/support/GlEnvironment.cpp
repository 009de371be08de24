#include "GlEnvironment.h"

#include <QByteArray>
#include <QList>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

namespace GlEnvironment {

namespace {

pid_t s_server = -1;
QString s_renderer;

void stopServer()
{
    if (s_server > 0) {
        kill(s_server, SIGTERM);
        waitpid(s_server, nullptr, 0);
        s_server = -1;
    }
}

// Reads the display number Xvfb writes to the pipe once it accepts clients.
bool readDisplay(int fd, int* display)
{
    char buf[32] = {};
    size_t n = 0;
    while (n + 1 < sizeof buf) {
        const ssize_t r = read(fd, buf + n, 1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        if (buf[n] == '\n')
            break;
        ++n;
    }
    buf[n] = 0;
    char* end = nullptr;
    const long v = std::strtol(buf, &end, 10);
    if (n == 0 || end != buf + n || v < 0)
        return false;
    *display = int(v);
    return true;
}

// The GLX vendor library and Mesa's driver that the first context loaded are
// unloaded when the display closes at exit, and with them their globals, which
// still point at blocks they allocated: the leak check would report those
// blocks from a module it can no longer name. Every module loaded by now stays
// until the process ends.
void keepModulesLoaded()
{
    QList<QByteArray> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<QList<QByteArray>*>(out)->append(QByteArray(info->dlpi_name));
            return 0;
        },
        &paths);
    for (const QByteArray& path : std::as_const(paths))
        dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

bool start(QString* error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = QStringLiteral("no pipe for Xvfb: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        *error = QStringLiteral("cannot fork Xvfb");
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        const QByteArray fd = QByteArray::number(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    s_server = pid;
    std::atexit(stopServer);
    int display = -1;
    const bool ok = readDisplay(fds[0], &display);
    close(fds[0]);
    if (!ok) {
        stopServer();
        *error = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        return false;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    qputenv("GALLIUM_DRIVER", "llvmpipe");
    // The offscreen platform makes GLX contexts but no OpenGL widgets: the
    // views run on the private display.
    qputenv("QT_QPA_PLATFORM", "xcb");

    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    return true;
}

bool checkContext(QString* error)
{
    QOpenGLContext context;
    if (!context.create()) {
        *error = QStringLiteral("no OpenGL context could be made on the virtual display");
        return false;
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) {
        *error = QStringLiteral("the OpenGL context could not be made current");
        return false;
    }
    keepModulesLoaded();
    const auto* text = context.functions()->glGetString(GL_RENDERER);
    s_renderer = text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QString();
    context.doneCurrent();
    if (!s_renderer.contains(QLatin1String("llvmpipe"))) {
        *error = QStringLiteral("the renderer is \"%1\", not llvmpipe").arg(s_renderer);
        return false;
    }
    return true;
}

QString renderer()
{
    return s_renderer;
}

} // namespace GlEnvironment
