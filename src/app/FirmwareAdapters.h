// The download manager behind the firmware questions of the lower layers:
// the memory-card dialog's stored and newest firmware, and what "--fwcheck"
// asks of the update service.
#pragma once

namespace FirmwareAdapters {

// Installs both; idempotent.
void install();

} // namespace FirmwareAdapters
