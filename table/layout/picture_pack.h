// The program's "GIF" resources, drawn at build time by tools/gifpack from
// table/layout/pictures.csv and embedded in the program: one entry per id,
// sorted by id, pointing into read-only data shared by every client; and the
// pictures the windows keep with their design, drawn from
// table/layout/design_pictures.csv, sorted by name.
#pragma once

#include <span>

#include "platform/ui/ui_picture.h"

namespace qv {

std::span<const EmbeddedResource> PicturePack();
std::span<const EmbeddedDesign> DesignPack();

}  // namespace qv
