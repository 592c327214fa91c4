// The zoom label's text: the percentage the pane shows, "100%" at level 1.
#ifndef KESTRANE_ZOOM_LABEL_H
#define KESTRANE_ZOOM_LABEL_H

#include "ui/pstring.h"

// Whole percentages rounded half up ("33%", "1200%"); a zoom whose whole percentage
// would round to 0 gets as many decimals as its first nonzero digit needs ("0.5%",
// "0.05%"), so the label never reads 0%.
void ZoomLabelOfLevel(int zoomLevel, PString* label);

#endif
