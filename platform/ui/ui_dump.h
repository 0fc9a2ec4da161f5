// A readable dump of a window and its controls, for logs and failing tests:
// each control with its kind, geometry, visibility, picture, caption and
// position in its container's z-order, nested under its container, frontmost
// first.
#pragma once

#include <string>

namespace qv {

class Window;

// UTF-8 text, one line per window or control.
std::string DumpWindow(const Window& window);

}  // namespace qv
