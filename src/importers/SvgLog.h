// The SVG importer's debug category "hb.svg": the lines it writes per element,
// per point and per clean-up comparison, off by default because a traced
// drawing has tens of thousands of them (QT_LOGGING_RULES="hb.svg.debug=true").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSvg)
