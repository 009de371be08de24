// The library's upgrade steps, run by every rescan of a browser.
#include "library/dialogs/ColWidget.h"

void ColWidget::upgradeLibrary() {}

void ColWidget::migrateMyPatterns() {}

void ColWidget::offerToStripOrderPrefixes() {}
