#pragma once
#include <QPixmap>

// The six frames of the live views' activity picture: a moon going from new
// (frame 0) through full (frame 3) and waning again, drawn at the given size.
// An index outside 0 to 5 gives a null pixmap.
namespace ActivityFrames {

constexpr int kCount = 6;
constexpr int kSize = 32;

QPixmap Frame(int index, int size = kSize);

}  // namespace ActivityFrames
