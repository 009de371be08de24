// The Debian package that cpack builds from the build folder: the installed
// layout under /usr, the package's dependencies from the libraries the
// program and its curve kernel module link, and none of the desktop's caches
// (the packages that own them rebuild them).
#include "Outcome.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace packagetest {

TEST(DebianPackage, InstallsUnderUsrWithItsDependencies)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const Outcome pack = run(HB_CPACK, {"-G", "DEB", "--config", HB_BUILD_DIR "/CPackConfig.cmake", "-B", out.path()});
    ASSERT_EQ(pack.status, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList debs = QDir(out.path()).entryList({"*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << debs.join(' ').toStdString();
    const QString deb = out.path() + "/" + debs.first();

    const Outcome arch = run("dpkg", {"--print-architecture"});
    EXPECT_EQ(debs.first(), QStringLiteral("hobbelstane_%1_%2.deb").arg(HB_PROJECT_VERSION, arch.out.trimmed()));
    const Outcome fields = run("dpkg-deb", {"--field", deb, "Package", "Version", "Architecture", "Section", "Depends"});
    ASSERT_EQ(fields.status, 0) << fields.err.toStdString();
    EXPECT_TRUE(fields.out.contains("Package: hobbelstane\n")) << fields.out.toStdString();
    EXPECT_TRUE(fields.out.contains(QStringLiteral("Version: %1\n").arg(HB_PROJECT_VERSION)));
    EXPECT_TRUE(fields.out.contains("Section: graphics\n"));
    const QString depends = fields.out.section("Depends: ", 1).section('\n', 0, 0);
    // From dpkg-shlibdeps: the C library, Qt, and OpenCASCADE that only the
    // curve kernel module links; and the Qt plug-ins named by hand.
    for (const char* package : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6opengl6",
                                "libocct-foundation-[0-9.]+", "libqt6sql6-sqlite", "libqt6svg6"})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|, )%1( |,|$)").arg(package)).match(depends).hasMatch())
            << package << " not in " << depends.toStdString();

    const Outcome info = run("dpkg-deb", {"--info", deb});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    // The summary, then the long description under it.
    EXPECT_TRUE(info.out.contains(" Description: design relief carvings and cut them on a CNC router\n"
                                  "  Hobbelstane lays out wooden boards"))
        << info.out.toStdString();

    const Outcome contents = run("dpkg-deb", {"--contents", deb});
    ASSERT_EQ(contents.status, 0) << contents.err.toStdString();
    QSet<QString> paths;
    for (const QString& line : contents.out.split('\n', Qt::SkipEmptyParts)) {
        // "-rw-r--r-- root/root 1234 2024-01-01 01:00 ./usr/..." (a link adds " -> target").
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(parts.size(), 6) << line.toStdString();
        EXPECT_EQ(parts.at(1), "root/root") << line.toStdString();
        const QString path = parts.mid(5).join(' ');
        EXPECT_TRUE(path.startsWith("./usr/") || path == "./" || path == "./usr/") << line.toStdString();
        paths << path;
    }
    for (const char* path :
         {"./usr/bin/hobbelstane -> ../lib/hobbelstane/hobbelstane", "./usr/lib/hobbelstane/hobbelstane",
          "./usr/lib/hobbelstane/hb_occt.so", "./usr/lib/hobbelstane/hbbits.xml",
          "./usr/lib/hobbelstane/data/surfaces.mpn", "./usr/lib/hobbelstane/data/.basic_library_installed",
          "./usr/lib/hobbelstane/woods1/Pine_Natural.jpg",
          "./usr/lib/hobbelstane/templates/Sign/welcome.tvt",
          "./usr/share/applications/com.hobbelstane.Hobbelstane.desktop",
          "./usr/share/icons/hicolor/48x48/apps/hobbelstane.png",
          "./usr/share/icons/hicolor/scalable/apps/hobbelstane.svg", "./usr/share/mime/packages/hobbelstane.xml",
          "./usr/share/metainfo/com.hobbelstane.Hobbelstane.metainfo.xml"})
        EXPECT_TRUE(paths.contains(path)) << path;
    // The desktop's caches belong to the packages whose triggers rebuild them.
    for (const QString& path : paths)
        EXPECT_FALSE(path.endsWith("/mime.cache") || path.endsWith("/mimeinfo.cache") ||
                     path.endsWith("/icon-theme.cache"))
            << path.toStdString();
}

} // namespace packagetest
