// The plaque builder's edge profiles (EdgeProfileMaker of the generators) made
// as the shapes library's edge-profile surfaces; start-up installs it.
#pragma once

namespace EdgeProfileMakerAdapter {

// Idempotent.
void install();

} // namespace EdgeProfileMakerAdapter
