// The file and folder name a template's name or category becomes: lower-case
// letters and digits joined by single dashes, never empty.
#pragma once

#include <QString>

// "  Café  Sign! " -> "caf-sign"; a name with no letter or digit -> "template".
QString templateSlug(const QString& name);
