#include "core/title_bar.h"

namespace qv {

// The skinned frame is not built yet: the window keeps its plain frame.
void PaintSkinFrame(Client&) {}

}  // namespace qv
