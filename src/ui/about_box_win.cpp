// The about box: product, version and credit, closed by a click anywhere in it.
#include <windows.h>

#include "host/filter_globals.h"
#include "ui/about_box.h"
#include "ui/center_dialog.h"
#include "ui/module_resources.h"
#include "ui/product_text.h"

namespace {

INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, KESTRANE_ABOUT_TEXT_ID, KESTRANE_ABOUT_TEXT);
        CenterDialog(dialog);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_CLOSE:
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    case WM_COMMAND:
        // Swallowed, so that Enter and Escape leave the box open.
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

intptr_t ShowAboutBox(const void* record) {
    const AboutRecord* about = static_cast<const AboutRecord*>(record);
    HWND owner = nullptr;
    if (about && about->platformData) owner = static_cast<HWND>(about->platformData->hwnd);
    // The template of the user's language: Japanese on a Japanese system, else English.
    const void* dialog = FindModuleResource(gModuleInstance, MAKEINTRESOURCEA(5),
                                            KESTRANE_ABOUT_DIALOG_ID, nullptr);
    if (!dialog) return -1;
    return DialogBoxIndirectParamA(static_cast<HINSTANCE>(gModuleInstance),
                                   static_cast<LPCDLGTEMPLATEA>(dialog), owner, AboutBoxProc, 0);
}
