// Native builds show no about box.
#include "ui/about_box.h"

intptr_t ShowAboutBox(const void*) { return 0; }
