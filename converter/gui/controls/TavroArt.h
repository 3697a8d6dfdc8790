#pragma once

#include "gui/art/Artwork.h"

namespace tavro {

// The converter's pictures, drawn here when the resource folder has no PNG of the
// name: "background" behind the window, the start button "Logo0" with its hover frames
// "Logo1" to "Logo7", its pressed and disabled picture "Logo00", its hit "mask", the
// 36 frames of a run "Logo00" to "Logo35", and the program's icon "TAVRO".
const gui::Artwork::OwnDrawers& TavroDrawers();

// The sizes the pictures are drawn at.
inline constexpr int kLogoSize = 96;
inline constexpr int kBackgroundWidth = 600;
inline constexpr int kBackgroundHeight = 580;

} // namespace tavro
