#include "GlEnvironment.h"

#include "core/LoadedModules.h"

#include <QByteArray>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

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

// Test processes share their virtual X servers. Starting Xvfb costs about a
// third of a CPU-second and over a second of wall time (it maps Mesa and LLVM
// for its GLX and compiles a keymap), more than most GL tests take. Each
// process takes the first free slot of the pool folder, holding the slot's
// lock until it exits, so no two processes ever share a display at once. The
// slot's server is reused when the last holder left it moments ago; it ends by
// itself ten seconds after its last client, so nothing outlives a run by long.
// A reused server is put back as a new one starts: pointer at the centre,
// focus following the pointer. Without a pool folder, or when the pool fails,
// the process starts a private server stopped at exit as before.
constexpr int kServerLinger = 10;
// Well inside kServerLinger, so a server is never taken just as it ends.
constexpr int kReuseWindow = 5;

QByteArray s_slotPath;

void touchSlot()
{
    utime(s_slotPath.constData(), nullptr);
}

// Reads or writes all of size bytes, going on after interruptions.
template <typename Io, typename Byte>
bool transferFully(Io io, int fd, Byte* p, size_t size)
{
    while (size > 0) {
        const ssize_t r = io(fd, p, size);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        size -= size_t(r);
    }
    return true;
}

bool readFully(int fd, void* data, size_t size)
{
    return transferFully(::read, fd, static_cast<char*>(data), size);
}

bool writeFully(int fd, const void* data, size_t size)
{
    return transferFully(::write, fd, static_cast<const char*>(data), size);
}

void put16(unsigned char* p, unsigned v)
{
    p[0] = v & 0xff;
    p[1] = (v >> 8) & 0xff;
}

void put32(unsigned char* p, uint32_t v)
{
    put16(p, v & 0xffff);
    put16(p + 2, v >> 16);
}

uint32_t get32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Connects to a pooled server and keeps the connection for the life of the
// process (so the server cannot end under the test), then puts the pointer
// and the focus where a fresh server has them. Little-endian X protocol by
// hand: the test support links no X library of its own.
bool holdServer(int display)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%d", display);
    unsigned char setup[12] = {'l', 0, 11, 0};
    unsigned char head[8];
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0
              && writeFully(fd, setup, sizeof setup) && readFully(fd, head, sizeof head) && head[0] == 1;
    QByteArray body;
    uint32_t root = 0;
    if (ok) {
        body.resize(qsizetype(head[6] | head[7] << 8) * 4);
        ok = body.size() >= 40 && readFully(fd, body.data(), size_t(body.size()));
    }
    if (ok) {
        // The first screen's root window follows the vendor name and the pixmap formats.
        const auto* b = reinterpret_cast<const unsigned char*>(body.constData());
        const qsizetype vendor = (b[16] | b[17] << 8);
        const qsizetype at = 32 + ((vendor + 3) & ~3) + 8 * b[21];
        ok = at + 4 <= body.size();
        if (ok)
            root = get32(b + at);
    }
    if (ok) {
        unsigned char req[24 + 12 + 4] = {};
        req[0] = 41; // WarpPointer to the root window's centre
        put16(req + 2, 6);
        put32(req + 8, root);
        put16(req + 20, 1280 / 2);
        put16(req + 22, 1024 / 2);
        req[24] = 42; // SetInputFocus: PointerRoot, revert to None
        put16(req + 26, 3);
        put32(req + 28, 1);
        req[36] = 43; // GetInputFocus: its reply says both went through
        put16(req + 38, 1);
        unsigned char reply[32];
        ok = writeFully(fd, req, sizeof req) && readFully(fd, reply, sizeof reply) && reply[0] == 1
             && get32(reply + 8) == 1;
    }
    if (!ok)
        close(fd);
    return ok;
}

// Starts Xvfb and reads the display number it writes once it accepts clients.
// A pooled server runs in its own session and lingers after its last client;
// a private one is stopped at exit.
bool startServer(bool pooled, int* display, QString* error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = QStringLiteral("no pipe for Xvfb: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QByteArray linger = QByteArray::number(kServerLinger);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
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
        if (pooled) {
            // Outlives this test: not in its session, folder or private TMPDIR,
            // and holding none of its descriptors but the display pipe.
            if (dup2(fds[1], 3) != 3)
                _exit(127);
            fds[1] = 3;
            close_range(4, ~0U, 0);
            setsid();
            if (chdir("/") != 0)
                _exit(127);
            unsetenv("TMPDIR");
        }
        const QByteArray fd = QByteArray::number(fds[1]);
        if (pooled) {
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-terminate",
                   linger.constData(), "-s", "0", "-screen", "0", "1280x1024x24", static_cast<char*>(nullptr));
        } else {
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                   static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(fds[1]);
    s_server = pid;
    const bool ok = readDisplay(fds[0], display);
    close(fds[0]);
    if (!ok) {
        stopServer();
        *error = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        return false;
    }
    if (!pooled)
        std::atexit(stopServer);
    return true;
}

// Takes a slot of the pool and its server (reused or started); false when the
// pool cannot be used, and the caller starts a private server.
bool pooledDisplay(int* display)
{
#ifdef HB_XDISPLAY_POOL
    const QString pool = QStringLiteral(HB_XDISPLAY_POOL);
    if (!QDir().mkpath(pool))
        return false;
    int fd = -1;
    // At most one slot per test running at once; the bound only stops a runaway.
    for (int slot = 0; slot < 256 && fd < 0; ++slot) {
        const QByteArray path = QFile::encodeName(pool + QStringLiteral("/slot-%1").arg(slot));
        fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            fd = -1;
            continue;
        }
        s_slotPath = path;
    }
    if (fd < 0)
        return false;
    // The lock is held until the process exits; the descriptor stays open.
    struct stat st = {};
    char text[16] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    char* end = nullptr;
    const long previous = n > 0 ? std::strtol(text, &end, 10) : -1;
    const bool recent = fstat(fd, &st) == 0 && std::time(nullptr) - st.st_mtime < kReuseWindow;
    if (previous >= 0 && end && *end == '\n' && recent && holdServer(int(previous))) {
        *display = int(previous);
        std::atexit(touchSlot);
        return true;
    }
    // A slot names only a server its holder could reach: cleared until one is.
    if (ftruncate(fd, 0) != 0)
        return false;
    // A server no client ever reached would never end: stopped here unless held.
    QString ignored;
    if (!startServer(true, display, &ignored))
        return false;
    if (!holdServer(*display)) {
        stopServer();
        return false;
    }
    s_server = -1; // the pool's now, not this process's to stop
    // Recorded for the next holder; unrecorded, it only costs that one a start.
    const QByteArray line = QByteArray::number(*display) + '\n';
    if (pwrite(fd, line.constData(), size_t(line.size()), 0) == line.size())
        std::atexit(touchSlot);
    return true;
#else
    Q_UNUSED(display);
    return false;
#endif
}

} // namespace

bool start(QString* error)
{
    int display = -1;
    if (!pooledDisplay(&display) && !startServer(false, &display, error))
        return false;
#ifdef HB_SHADER_CACHE
    // Mesa's compile cache is the driver's, not the user data the private HOME
    // protects: shared by the build tree's GL processes, it spares each of them
    // compiling the same shaders again (half a CPU-second in a typical view test).
    if (qEnvironmentVariableIsEmpty("MESA_SHADER_CACHE_DIR"))
        qputenv("MESA_SHADER_CACHE_DIR", HB_SHADER_CACHE);
#endif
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
    keepLoadedModules();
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
