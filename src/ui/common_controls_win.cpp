#include "ui/common_controls.h"

#include <windows.h>
#include <commctrl.h>

void InitialiseCommonControls(void) {
    // Cheap after the first time, but said once all the same.
    static bool done = false;
    if (done) return;
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES;
    done = InitCommonControlsEx(&controls) != FALSE;
}
