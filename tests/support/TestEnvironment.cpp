#include "TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace TestEnvironment {

void isolate()
{
    // Kept for the life of the process; removed on exit.
    static std::unique_ptr<QTemporaryDir> root;
    if (root)
        return;
    root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/hbtest-XXXXXX");
    if (!root->isValid())
        std::abort();
    const QString base = root->path();
    const struct {
        const char* name;
        const char* sub;
    } vars[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"},
    };
    for (const auto& v : vars) {
        const QString dir = base + "/" + v.sub;
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(v.name, dir.toLocal8Bit());
    }
    // The fonts are the test build's own choice (tests/support/fonts.conf.in),
    // for this process and the programs it starts: a font the machine has
    // beside them would change a size, a layout or a pixel a test checks.
    qputenv("FONTCONFIG_FILE", HB_TEST_FONTCONFIG);
    // The tests read the program's debug lines (a user's log is without
    // them), in this process and in the programs it starts; a rule of the
    // developer's own comes after and wins.
    const QByteArray rules = qgetenv("QT_LOGGING_RULES");
    qputenv("QT_LOGGING_RULES", "default.debug=true" + (rules.isEmpty() ? QByteArray() : ";" + rules));
}

} // namespace TestEnvironment
