/*
 * Answers lookups from a map that the constructor fills and nothing changes afterwards; the
 * project extension and firmware check are static and need no object.
 */
#include "core/MachineTargets.h"

MachineTargets::MachineTargets(QObject* parent)
    : QObject(parent)
{
    versions.insert(QString::fromLatin1(_klmName), 3);
    versions.insert(QString::fromLatin1(_tarvishName), 4);
    versions.insert(QString::fromLatin1(_tarvish2Name), 5);
}

QStringList MachineTargets::targetNames() const
{
    // QMap returns its keys in ascending order, whatever the order of insertion.
    return versions.keys();
}

int MachineTargets::targetVersion(const QString& name) const
{
    return versions.value(name, -1);
}

QString MachineTargets::projectExtension(const QString& name)
{
    if (name == QLatin1String(_tarvish2Name))
        return QStringLiteral("tbn");
    if (name == QLatin1String(_tarvishName))
        return QStringLiteral("tvn");
    return QStringLiteral("mpc");
}

QString MachineTargets::defaultTarget()
{
    return QString::fromLatin1(_klmName);
}

QStringList MachineTargets::minimumTarvishFirmwareVersion()
{
    return {QStringLiteral("5"), QStringLiteral("001"), QStringLiteral("00029")};
}

bool MachineTargets::meetsMinimumFirmware(const QStringList& version)
{
    const QStringList minimum = minimumTarvishFirmwareVersion();
    for (int i = 0; i < minimum.size(); ++i) {
        const int have = i < version.size() ? version[i].toInt() : 0;
        const int need = minimum[i].toInt();
        // The first differing part decides: 5.002.00001 passes on 2 > 1, while 5.001 alone fails,
        // its missing build counting as 0 against 29.
        if (have != need)
            return have > need;
    }
    return true;
}
