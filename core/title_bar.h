// The table window's own frame and title bar.
#pragma once

namespace qv {

class Client;

void PaintSkinFrame(Client& c);

}  // namespace qv
