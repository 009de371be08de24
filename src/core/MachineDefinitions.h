// Machine definition files: the JSON "*.pp" files that shape G-code output for
// other makes of router, installed into the library's "machines" folder and
// listed under the names users know them by.
#pragma once

#include <QString>
#include <QStringList>

// The existing shipping folders: the data folder and "machines" beside it.
QStringList machinesDirPath();

// A valid definition opens, parses as JSON and holds a "machine" object.
bool readMachineDefinition(const QString& path);

// The name shown for a file's base name.
QString machineNameAlias(const QString& baseName);

// Installs the definitions of the shipping folders into the machines folder;
// an installed valid definition is never replaced. Run once per process by
// TykSettings::machinesDir(); given its folders so it can run on any.
void installMachineDefinitions(const QString& machinesFolder, const QStringList& shippingFolders);
