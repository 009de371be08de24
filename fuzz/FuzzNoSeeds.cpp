// The seed list of a target that defines none (linked only when the target
// lacks its own hbFuzzSeeds).
#include "FuzzSupport.h"

void hbFuzzSeeds(FuzzSeeds&) {}
