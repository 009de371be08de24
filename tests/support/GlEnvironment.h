// The OpenGL test and benchmark start-up: a private virtual X server, Mesa's
// software rasteriser and a compatibility-profile default format, so that every
// GL test draws the same pixels on any machine.
#pragma once

#include <QString>

namespace GlEnvironment {

// Before the QApplication: takes a display of its own for the life of the process
// (a pooled Xvfb of the build tree, or a private one stopped at exit), points
// DISPLAY at it, selects llvmpipe and its shared shader cache and sets the
// default surface format (2.1 compatibility profile, depth and stencil). False
// with a reason when Xvfb fails.
bool start(QString* error);

// After the QApplication: makes a context and checks that llvmpipe renders it.
// False with a reason when no context can be made or another renderer answers.
bool checkContext(QString* error);

// The renderer string read by checkContext().
QString renderer();

} // namespace GlEnvironment
