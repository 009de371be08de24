// Registers the core library's resources (the web font service's catalogue
// ":/Font Catalog"); a static library's resources are not registered on their
// own.
#pragma once

void coreInitResources();
