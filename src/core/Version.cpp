/*
 * Holds the version data, constant-initialized and so readable even during other files' static
 * initialization.
 */
#include "core/Version.h"

const char* Version::s_fullVersion = "6.000.00055";
const char* Version::s_version = "6.0";
int Version::s_buildNum = 55;
const char* Version::s_buildDesc = "Hobbelstane desktop build";
bool Version::s_devFlag = false;
const char* Version::s_developer = "";
// Changes only when this file is recompiled.
const char* Version::s_buildDate = __DATE__;
const char* Version::s_buildTime = __TIME__;
