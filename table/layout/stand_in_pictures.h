// Stand-ins for the program's "GIF" resources until its own pictures are in:
// every id the picture tables and the windows name, each with the size of
// the picture it stands for (where a layout depends on a size, the size it
// needs), and no pixels. Ids that the tables name but that do not exist
// (180, 183, 186, 480, 483, 486) are left out.
#pragma once

namespace qv {

class ResourceStore;

void AddStandInPictures(ResourceStore& store);

}  // namespace qv
