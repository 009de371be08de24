// The icons of the window's commands, named ":/" and the command's picture
// name. A name with no picture in the resources gets a drawn stand-in (the
// name's initials on a tinted tile) as the last fallback, so a command whose
// picture is missing still shows a button.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace ActionIcons {

// Empty name: no icon.
QIcon icon(const QString& resource);
// Whether the resources hold a picture under the name.
bool hasPicture(const QString& resource);
// The names given a stand-in tile so far, in the order first asked for.
QStringList standIns();

} // namespace ActionIcons
