// The shipped data files lie beside the executable (or one folder up in a
// development layout); the working folder moves there so that the program
// finds them by relative path (the stock bit library "hbbits.xml" is read
// from the working folder).
#pragma once

#include <QString>
#include <QStringList>

namespace DataFolder {

// The files start-up cannot run without, relative to the data folder: the
// build's list of required data ("hbbits.xml", "data/surfaces.mpn",
// "woods1/Pine_Natural.jpg").
QStringList requiredFiles();

// The required files that `folder` lacks, in list order.
QStringList missingFiles(const QString& folder);

// Every required file exists under `folder`.
bool hasDataFiles(const QString& folder);

// Makes `executableFolder` the working folder when it holds the data files,
// else the folder above it when that one does. False (working folder then
// unspecified) when neither holds them; missingReport() then tells what the
// executable's folder lacks.
bool enterDataFolder(const QString& executableFolder);

// The folder enterDataFolder found (absolute); empty before it found one.
QString foundFolder();

// After a failed enterDataFolder: the folder looked in and the files it
// lacks, one a line, for the user's message; empty otherwise.
QString missingReport();

} // namespace DataFolder
