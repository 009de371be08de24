// The download manager behind the main window's program updates, and the
// status button's "Install Update" connected to the window's launch.
#pragma once

class MainForm;

namespace ProgramUpdatesAdapter {

// Installs the provider and connects the offer to `form`; idempotent per form.
void install(MainForm* form);

} // namespace ProgramUpdatesAdapter
