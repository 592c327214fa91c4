// Native builds have no windows to move.
#include "ui/center_dialog.h"

void CenterDialog(void*) {}
