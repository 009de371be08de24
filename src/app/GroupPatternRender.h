// Renders a group alone into its face for the make-pattern edit.
#pragma once

namespace GroupPatternRender {
void install();
}
