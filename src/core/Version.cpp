#include "core/Version.h"

const char* Version::s_fullVersion = "6.000.00055";
