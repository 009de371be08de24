// Machine definition files: the JSON "*.pp" files that shape G-code output for
// other makes of router, installed into the library's "machines" folder and
// listed under the names users know them by.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The existing shipping folders: the data folder and "machines" beside it.
QStringList machinesDirPath();

// A valid definition opens, parses as JSON and holds a "machine" object.
bool readMachineDefinition(const QString& path);

// What the G-code route takes from a definition's "machine" object.
struct GCodeMachineDefinition {
    QString name;
    QString extension; // without its dot; may be empty
    QString lineEnding;
    QStringList header, footer, toolChange; // one entry a line
};
// The largest definition read: real ones are a few kilobytes.
constexpr qint64 MaxMachineDefinitionBytes = 1 << 20;
// Reads a definition's bytes; false for bytes that are no JSON object with a
// "machine" object, or whose "extension" is not a plain file-name ending
// (at most 16 letters, digits, '_' or '-'): it ends the names of the files
// written, so a separator or a dot would place them elsewhere.
bool parseGCodeMachineDefinition(const QByteArray& bytes, GCodeMachineDefinition& out);

// Whether an "extension" value is a plain file-name ending: at most 16 ASCII
// letters, digits, '_' or '-'. It ends the names of the files written, so a
// separator or a dot would place them elsewhere.
bool isPlainMachineExtension(const QString& extension);

// The name shown for a file's base name.
QString machineNameAlias(const QString& baseName);

// Installs the definitions of the shipping folders into the machines folder;
// an installed valid definition is never replaced. Run once per process by
// TykSettings::machinesDir(); given its folders so it can run on any.
void installMachineDefinitions(const QString& machinesFolder, const QStringList& shippingFolders);
