// The ribbon status bar draws as a plain status bar.
#include "platform/ribbon/RibbonStatusBar.h"

RibbonStatusBar::RibbonStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("ribbonStatusBar"));
}
