// The program's one preference record.
#include "bits/Prefs.h"

Prefs prefs;
