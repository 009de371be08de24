// A world of card volumes for tests: a mounts file, a fake sysfs tree with
// removable, USB and fixed disks, a home folder, and a udisksctl stand-in
// that records its arguments and exits with a chosen code.
#pragma once

#include "link/FlashUtil_Linux.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class CardVolumeWorld {
public:
    enum Bus { Usb, Ata };

    CardVolumeWorld()
    {
        EXPECT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("home/user"));
        QDir(root.path()).mkpath(QStringLiteral("app/bin"));
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        const QString script = path(QStringLiteral("bin/udisksctl"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexit $(cat '%2' 2>/dev/null || echo 0)\n")
                    .arg(path(QStringLiteral("udisks.log")), path(QStringLiteral("udisks.exit")))
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previous = FlashUtil_Linux::environment();
        FlashUtil_Linux::Environment e;
        e.mountTable = path(QStringLiteral("mounts"));
        e.sysfsRoot = path(QStringLiteral("sys"));
        e.udisksctl = script;
        e.home = path(QStringLiteral("home/user"));
        e.programFolders = {path(QStringLiteral("app/bin"))};
        e.timeoutMs = 10000;
        FlashUtil_Linux::setEnvironment(e);
    }

    ~CardVolumeWorld() { FlashUtil_Linux::setEnvironment(previous); }

    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }

    // A disk "name" with one partition "name1" on the bus.
    void addDisk(const QString& name, Bus bus, bool removable)
    {
        const QString disk = QStringLiteral("sys/devices/pci0000:00/%1/block/%2")
                                 .arg(bus == Usb ? QStringLiteral("usb1/1-1") : QStringLiteral("ata1"), name);
        QDir(root.path()).mkpath(disk + QLatin1Char('/') + name + QLatin1Char('1'));
        writeFile(disk + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
        writeFile(disk + QLatin1Char('/') + name + QStringLiteral("1/partition"), "1\n");
        QDir(root.path()).mkpath(QStringLiteral("sys/class/block"));
        QFile::link(path(disk + QLatin1Char('/') + name + QLatin1Char('1')),
                    path(QStringLiteral("sys/class/block/") + name + QLatin1Char('1')));
        QFile::link(path(disk), path(QStringLiteral("sys/class/block/") + name));
    }

    // A folder to mount something at (made when missing); returns its path.
    QString folder(const QString& relative)
    {
        QDir(root.path()).mkpath(relative);
        return path(relative);
    }

    // The mounts file: each line "device mountPoint fileSystem" as given
    // (escapes already written in).
    void setMounts(const QStringList& lines)
    {
        QByteArray text;
        for (const QString& l : lines)
            text += l.toUtf8() + " rw,relatime 0 0\n";
        writeFile(QStringLiteral("mounts"), text);
    }

    void setEjectExitCode(int code) { writeFile(QStringLiteral("udisks.exit"), QByteArray::number(code)); }

    QStringList ejectCalls() const
    {
        QFile f(path(QStringLiteral("udisks.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The mount table's escaped form of a path.
    static QString escaped(QString p) { return p.replace(QLatin1Char(' '), QStringLiteral("\\040")); }

private:
    QTemporaryDir root;
    FlashUtil_Linux::Environment previous;
};
