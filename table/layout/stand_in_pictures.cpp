#include "table/layout/stand_in_pictures.h"

#include <cstdint>

#include "platform/ui_picture.h"

namespace qv {

namespace {

struct Range {
  int32_t first, last;
  int32_t width, height;
};

// Full-size set, small set and the pictures common to both.
constexpr Range kRanges[] = {
    {3, 31, 90, 120},     // card faces, row 0 (with the jokers and the back) and row 1
    {35, 47, 90, 120},    // card faces, row 2
    {51, 63, 90, 120},    // card faces, row 3
    {301, 354, 70, 94},   // card faces, small set
    {150, 151, 50, 30},   // send-chat button
    {152, 169, 60, 30},   // table buttons
    {524, 525, 39, 23},   // send-chat button, small
    {283, 300, 47, 23},   // table buttons, small
    {400, 409, 60, 30},   // table buttons, pressed
    {420, 429, 47, 23},   // table buttons, pressed, small
    {170, 177, 62, 27},   // dialog buttons
    {178, 179, 69, 23},   // action buttons
    {181, 182, 69, 23},
    {184, 185, 69, 23},
    {187, 192, 69, 23},
    {478, 479, 54, 18},   // action buttons, small
    {481, 482, 54, 18},
    {484, 485, 54, 18},
    {487, 492, 54, 18},
    {750, 755, 60, 40},   // bid buttons
    {760, 765, 47, 31},   // bid buttons, small
    {860, 875, 81, 81},   // speech pictures, both colours
    {730, 735, 120, 60},  // bid bubbles, green
    {738, 743, 120, 60},  // bid bubbles, blue
    {240, 259, 70, 62},   // avatars
    {280, 282, 70, 29},   // ready marks
    {550, 562, 16, 14},   // video pane buttons
    {533, 533, 16, 14},
    {433, 448, 40, 60},   // remaining-cards pictures
    {201, 202, 12, 11},   // ticker arrows
    {203, 204, 9, 9},
    {516, 519, 57, 13},   // phrase buttons, normal and hover
    {520, 523, 45, 10},
    {410, 413, 57, 13},   // phrase buttons, pressed
    {600, 601, 60, 29},   // storehouse button
    {876, 876, 311, 39},  // room-title panel, small
    {877, 877, 59, 23},   // dialect row button
    {890, 895, 73, 27},   // reading chooser buttons
    {356, 357, 82, 108},  // one card lying flat, right and left seat
    {358, 369, 110, 150}, // fans of card backs (deal steps, counts)
    {376, 377, 64, 84},   // one card lying flat, small
    {378, 389, 86, 117},  // fans of card backs, small
};

// The video window skins, by size (small, normal, large) at both scales.
constexpr Range kVideoSkins[] = {
    {570, 570, 175, 138}, {571, 571, 276, 215}, {572, 572, 434, 341},
    {573, 573, 137, 108}, {574, 574, 216, 168}, {575, 575, 339, 266},
};

}  // namespace

void AddStandInPictures(ResourceStore& store) {
  for (const Range& r : kRanges)
    for (int32_t id = r.first; id <= r.last; ++id) store.AddSized(u"GIF", id, r.width, r.height);
  for (const Range& r : kVideoSkins) store.AddSized(u"GIF", r.first, r.width, r.height);
  store.AddSized(u"GIF", 175, 62, 26);
  // The bomb animation: an animation of 225 x 225 without frames.
  store.AddData(u"GIF", 896, {'G', 'I', 'F', '8', '9', 'a', 225, 0, 225, 0, 0, 0, 0, 0x3B});
}

}  // namespace qv
