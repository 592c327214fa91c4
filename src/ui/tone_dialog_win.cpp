// The modal parameter dialog: four sliders with their edit boxes, the antialias
// box, the zoomable and draggable preview, OK and Cancel.
//
// A preview render runs on this thread and dispatches queued input from its poll,
// so these handlers also run nested inside a render. While one is on the stack
// (gPreviewBusy), a handler that would render again or end the dialog posts a
// cancel and then its own work behind it (PostBehindCancel); the render unwinds first.
#include "ui/tone_dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/tone_workspace.h"
#include "params/tone_params.h"
#include "preview_protocol/message_drain.h"
#include "preview_protocol/post_retry.h"
#include "preview_protocol/preview_busy.h"
#include "preview_protocol/preview_messages.h"
#include "render/render_tone.h"
#include "ui/center_dialog.h"
#include "ui/common_controls.h"
#include "ui/dialog_confirm.h"
#include "ui/dialog_template_text.h"
#include "ui/preview_display.h"
#include "ui/preview_geometry.h"
#include "ui/preview_pane.h"
#include "ui/product_text.h"
#include "ui/pstring.h"
#include "ui/tone_dialog_ids.h"
#include "ui/zoom_label.h"

namespace {

// Only one parameter dialog exists at once.
ToneParams gSavedParams;  // the parameters as the dialog found them; Cancel puts them back
FilterGlobals* gDialogGlobals = nullptr;

// Set by WM_INITDIALOG: tells a dialog that ran from one that could not be made.
int gDialogStarted = 0;
// Set once the dialog has been ended. Ending moves the focus out of an edit box,
// whose EN_KILLFOCUS would otherwise write the box's text back into the block
// that Cancel has just restored.
int gDialogEnded = 0;

// "アンチエイリアス" in Shift_JIS.
const char kAntialiasText[] = "\x83\x41\x83\x93\x83\x60\x83\x47\x83\x43\x83\x8a\x83\x41\x83\x58";
const char kCaptionText[] = KESTRANE_PRODUCT_NAME " " KESTRANE_VERSION_TEXT;
constexpr UINT kJapaneseCodePage = 932;

struct SliderBinding {
    int slider;
    int edit;
    int16_t ToneParams::*field;
    int16_t minimum;
    int16_t maximum;
};

// In the order the sliders are set up.
const SliderBinding kSliders[] = {
    {IDC_TONE_COARSENESS_SLIDER, IDC_TONE_COARSENESS_EDIT, &ToneParams::coarseness,
     kCoarsenessMin, kCoarsenessMax},
    {IDC_TONE_SCALE_SLIDER, IDC_TONE_SCALE_EDIT, &ToneParams::scale, kScaleMin, kScaleMax},
    {IDC_TONE_XPOS_SLIDER, IDC_TONE_XPOS_EDIT, &ToneParams::xOffset, kOffsetMin, kOffsetMax},
    {IDC_TONE_YPOS_SLIDER, IDC_TONE_YPOS_EDIT, &ToneParams::yOffset, kOffsetMin, kOffsetMax},
};

const SliderBinding* BindingOfSlider(int id) {
    for (const SliderBinding& b : kSliders)
        if (b.slider == id) return &b;
    return nullptr;
}

const SliderBinding* BindingOfEdit(int id) {
    for (const SliderBinding& b : kSliders)
        if (b.edit == id) return &b;
    return nullptr;
}

ToneParams* DialogParams(const FilterGlobals* globals) {
    return ParamsOfHandle(globals->filterRecord->parameters);
}

HWND PreviewPane(HWND dialog) { return GetDlgItem(dialog, IDC_TONE_PREVIEW); }

// The module's texts are Shift_JIS; shown through the wide API they read right
// whatever the system's ANSI code page is.
void SetShiftJisText(HWND window, const char* text) {
    WCHAR wide[128];
    const int length = MultiByteToWideChar(kJapaneseCodePage, 0, text, -1, wide, 128);
    if (length > 0) {
        SetWindowTextW(window, wide);
    } else {
        SetWindowTextA(window, text);
    }
}

void SetTemplateTextInUnicode(void* context, uint16_t id, const uint16_t* text, int length) {
    if (!HasNonAsciiText(text, length)) return;
    SetWindowTextW(GetDlgItem(static_cast<HWND>(context), id), reinterpret_cast<LPCWSTR>(text));
}

// The template's Japanese texts came through the ANSI code page; show them again
// from the template's own UTF-16 strings.
void ShowTemplateTexts(HWND dialog) {
    HMODULE module = static_cast<HMODULE>(gModuleInstance);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(KESTRANE_TONE_DIALOG_ID), RT_DIALOG);
    if (!found) return;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return;
    ForEachTemplateItemText(bytes, SizeofResource(module, found), SetTemplateTextInUnicode,
                            dialog);
}

void RequestRedraw(HWND dialog) { PostPreviewRedraw(dialog, 1); }

void GetControlRect(HWND dialog, int id, Rect* rect) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    rect->top = int16_t(corners[0].y);
    rect->left = int16_t(corners[0].x);
    rect->bottom = int16_t(corners[1].y);
    rect->right = int16_t(corners[1].x);
}

// A trackbar places its thumb again only when its position changes or its size does:
// after a new range with an unchanged position it still draws the thumb where the old
// range put it, and a later move repaints the place the thumb should have been, not
// where it was drawn. Laying it out again at its own size places the thumb for its
// whole state and repaints all of it.
void LayOutSliderAgain(HWND slider) {
    RECT client;
    GetClientRect(slider, &client);
    SendMessageA(slider, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    InvalidateRect(slider, nullptr, TRUE);
}

// The one path by which a value reaches a slider, the parameter block and the
// edit box: the slider clamps it, and the box shows what the slider took.
void SetSliderValue(HWND dialog, FilterGlobals*, int sliderId, int editId, int16_t* field,
                    int value) {
    HWND slider = GetDlgItem(dialog, sliderId);
    SendMessageA(slider, TBM_SETPOS, TRUE, value);
    LayOutSliderAgain(slider);
    const LRESULT position = SendMessageA(slider, TBM_GETPOS, 0, 0);
    *field = int16_t(position);
    char text[8];
    _snprintf(text, sizeof text, "%d", int(position));
    text[sizeof text - 1] = 0;
    HWND edit = GetDlgItem(dialog, editId);
    SetWindowTextA(edit, text);
    const WPARAM end = WPARAM(strlen(text));
    SendMessageA(edit, EM_SETSEL, end, LPARAM(end));
}

void SetCheckValue(HWND dialog, FilterGlobals*, int checkId, int16_t* field, int value) {
    SendDlgItemMessageA(dialog, checkId, BM_SETCHECK, value == 1 ? BST_CHECKED : BST_UNCHECKED,
                        0);
    *field = int16_t(value);
}

void ReadCheckValue(HWND dialog, FilterGlobals*, int checkId, int16_t* field) {
    const LRESULT state = SendDlgItemMessageA(dialog, checkId, BM_GETCHECK, 0, 0);
    *field = state == BST_CHECKED ? 1 : 0;
}

BOOL InitialiseDialog(HWND dialog, WPARAM wparam, LPARAM lparam) {
    FilterGlobals* globals = reinterpret_cast<FilterGlobals*>(lparam);
    ToneParams* params = DialogParams(globals);
    gSavedParams = *params;
    gDialogGlobals = globals;
    gDialogStarted = 1;
    gDialogEnded = 0;

    SetShiftJisText(dialog, kCaptionText);
    ShowTemplateTexts(dialog);
    CenterDialog(dialog);
    SubclassPreviewPane(dialog, IDC_TONE_PREVIEW, wparam, lparam);
    GetControlRect(dialog, IDC_TONE_PREVIEW, &globals->paneRect);
    AllocPreviewBuffers(globals);
    SetUpPreview(globals);

    for (const SliderBinding& b : kSliders) {
        HWND slider = GetDlgItem(dialog, b.slider);
        SendMessageA(slider, TBM_SETRANGEMAX, TRUE, b.maximum);
        SendMessageA(slider, TBM_SETRANGEMIN, TRUE, b.minimum);
        SetSliderValue(dialog, globals, b.slider, b.edit, &(params->*b.field), params->*b.field);
    }

    SetShiftJisText(GetDlgItem(dialog, IDC_TONE_ANTIALIAS), kAntialiasText);
    SetCheckValue(dialog, globals, IDC_TONE_ANTIALIAS, &params->antialias, params->antialias);

    UpdatePreview(PreviewPane(dialog), globals, false);
    RequestRedraw(dialog);
    return TRUE;
}

BOOL SliderMoved(HWND dialog, LPARAM lparam) {
    HWND slider = reinterpret_cast<HWND>(lparam);
    if (!slider) return FALSE;
    const SliderBinding* b = BindingOfSlider(GetDlgCtrlID(slider));
    if (!b) return FALSE;
    const int position = int(SendMessageA(slider, TBM_GETPOS, 0, 0));
    int16_t* field = &(DialogParams(gDialogGlobals)->*b->field);
    if (position == *field) return FALSE;
    SetSliderValue(dialog, gDialogGlobals, b->slider, b->edit, field, position);
    RequestRedraw(dialog);
    return TRUE;
}

// At most seven characters count; text without digits is 0.
int ReadEditText(HWND dialog, const SliderBinding* b, char (&text)[8]) {
    SendDlgItemMessageA(dialog, b->edit, WM_GETTEXT, sizeof text, LPARAM(text));
    return atoi(text);
}

BOOL EditChanged(HWND dialog, const SliderBinding* b, int code) {
    char text[8] = {};
    const int value = ReadEditText(dialog, b, text);
    int16_t* field = &(DialogParams(gDialogGlobals)->*b->field);
    if (code == EN_CHANGE) {
        // Let the user type a sign or clear the box before the value counts.
        if (text[0] == 0 || strcmp(text, "-") == 0 || value == *field) return FALSE;
    } else if (code != EN_KILLFOCUS) {
        return FALSE;
    }
    SetSliderValue(dialog, gDialogGlobals, b->slider, b->edit, field, value);
    RequestRedraw(dialog);
    return TRUE;
}

BOOL AntialiasClicked(HWND dialog) {
    ReadCheckValue(dialog, gDialogGlobals, IDC_TONE_ANTIALIAS,
                   &DialogParams(gDialogGlobals)->antialias);
    RequestRedraw(dialog);
    return TRUE;
}

void ShowZoomLabel(HWND dialog, int zoomLevel) {
    PString label;
    ZoomLabelOfLevel(zoomLevel, &label);
    SetItemPString(dialog, IDC_TONE_ZOOM_LABEL, &label);
}

// The first request is handled before the modal loop has shown the dialog (it does
// so once its queue is empty), and the system paints only when nothing is queued:
// the unfiltered picture would wait for the render. So it is shown and painted here.
void PaintDialogNow(HWND dialog) {
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Idle: the unfiltered picture at once, then the render the flag asks for. Under a
// running render: stop it and ask again behind the cancel, so that no second render
// starts while one is on the stack.
BOOL RedrawNowOrAfterTheRunningRender(HWND dialog, WPARAM renderFlag) {
    if (gPreviewBusy == 1) {
        PostBehindCancel(dialog, kPostUntilTaken, WM_PREVIEW_REDRAW, renderFlag, 0,
                         kPostUntilTaken);
        return FALSE;
    }
    UpdatePreview(PreviewPane(dialog), gDialogGlobals, false);
    PaintDialogNow(dialog);
    UpdatePreview(PreviewPane(dialog), gDialogGlobals, Boolean(renderFlag));
    return TRUE;
}

BOOL ZoomClicked(HWND dialog, int id, WPARAM wparam) {
    FilterGlobals* globals = gDialogGlobals;
    if (id == IDC_TONE_ZOOM_IN) {
        if (globals->zoomLevel - 1 < kZoomLevelMin) {
            globals->zoomLevel = kZoomLevelMin;
            return TRUE;
        }
        globals->zoomLevel = int16_t(globals->zoomLevel - 1);
    } else {
        // Beyond this the pane's span no longer fits the 16-bit rectangles.
        if (!ZoomOutAllowed(globals)) return TRUE;
        globals->zoomLevel = int16_t(globals->zoomLevel + 1);
    }
    ShowZoomLabel(dialog, globals->zoomLevel);
    // The command's wparam is the render flag: the low byte of the button's id, all that
    // Boolean keeps of it, is not zero.
    return RedrawNowOrAfterTheRunningRender(dialog, wparam);
}

BOOL RedrawRequested(HWND dialog, WPARAM wparam) {
    // A burst of requests renders once, with the flag of the one being handled.
    DrainQueuedMessages(WM_PREVIEW_REDRAW);
    return RedrawNowOrAfterTheRunningRender(dialog, wparam);
}

void EndCancelled(HWND dialog, INT_PTR endCode) {
    *gDialogGlobals->result = userCanceledErr;
    *DialogParams(gDialogGlobals) = gSavedParams;
    FreePreviewBuffers(gDialogGlobals);
    gDialogEnded = 1;
    EndDialog(dialog, endCode);
}

// A click on OK takes the focus first, and the box's focus loss applies its text;
// Enter leaves the focus in the box, whose text would then not count once the dialog
// has ended. So OK applies it here, as that focus loss would.
void ApplyPendingEditText(HWND dialog) {
    HWND focus = GetFocus();
    if (!focus || GetParent(focus) != dialog) return;
    const SliderBinding* b = BindingOfEdit(GetDlgCtrlID(focus));
    if (!b) return;
    char text[8] = {};
    const int value = ReadEditText(dialog, b, text);
    SetSliderValue(dialog, gDialogGlobals, b->slider, b->edit,
                   &(DialogParams(gDialogGlobals)->*b->field), value);
}

BOOL OkClicked(HWND dialog, WPARAM wparam, LPARAM lparam) {
    if (gPreviewBusy == 1) {
        PostBehindCancel(dialog, kPostOnce, WM_COMMAND, wparam, lparam, kPostOnce);
        return TRUE;
    }
    ApplyPendingEditText(dialog);
    // Confirmed only with the image delivered; otherwise its request's error stays.
    *gDialogGlobals->result = ConfirmedResult(gDialogGlobals);
    FreePreviewBuffers(gDialogGlobals);
    gDialogEnded = 1;
    EndDialog(dialog, IDOK);
    return TRUE;
}

BOOL CancelClicked(HWND dialog, WPARAM wparam, LPARAM lparam) {
    if (gPreviewBusy == 1) {
        PostBehindCancel(dialog, kPostOnce, WM_COMMAND, wparam, lparam, kPostOnce);
        return TRUE;
    }
    EndCancelled(dialog, IDCANCEL);
    return TRUE;
}

BOOL CloseRequested(HWND dialog, WPARAM wparam, LPARAM lparam) {
    if (gPreviewBusy == 1) {
        PostBehindCancel(dialog, kPostUntilTaken, WM_CLOSE, wparam, lparam, kPostOnce);
        return FALSE;
    }
    EndCancelled(dialog, LOWORD(wparam));
    return TRUE;
}

BOOL CommandReceived(HWND dialog, WPARAM wparam, LPARAM lparam) {
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    if (const SliderBinding* b = BindingOfEdit(id)) return EditChanged(dialog, b, code);
    if (code != BN_CLICKED) return FALSE;
    switch (id) {
    case IDOK:
        return OkClicked(dialog, wparam, lparam);
    case IDCANCEL:
        return CancelClicked(dialog, wparam, lparam);
    case IDC_TONE_ANTIALIAS:
        return AntialiasClicked(dialog);
    case IDC_TONE_ZOOM_IN:
    case IDC_TONE_ZOOM_OUT:
        return ZoomClicked(dialog, id, wparam);
    default:
        return FALSE;
    }
}

// What the answer is when no dialog could be made: nothing was confirmed. A lack
// of memory is reported as such; any other cause stops the run as a cancel. An
// error already in the result is left there.
void ReportDialogUnavailable(FilterGlobals* globals, DWORD error) {
    if (*globals->result != noErr) return;
    const bool outOfMemory = error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ||
                             error == ERROR_NO_SYSTEM_RESOURCES;
    *globals->result = outOfMemory ? memFullErr : userCanceledErr;
}

INT_PTR CALLBACK ToneDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (gDialogEnded && message != WM_INITDIALOG) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        return InitialiseDialog(dialog, wparam, lparam);
    case WM_HSCROLL:
        return SliderMoved(dialog, lparam);
    case WM_COMMAND:
        return CommandReceived(dialog, wparam, lparam);
    case WM_PREVIEW_REDRAW:
        return RedrawRequested(dialog, wparam);
    case WM_CLOSE:
        return CloseRequested(dialog, wparam, lparam);
    default:
        return FALSE;
    }
}

}  // namespace

Boolean RunToneDialog(FilterGlobals* globals) {
    // The sliders are common-controls trackbars; their class must exist first.
    void* commonControls = LoadCommonControls();
    // The previews' storage and helpers, kept from the first preview to the dialog's end.
    ToneWorkspace previews;
    OpenToneWorkspace(&previews);
    globals->toneWorkspace = &previews;

    const PlatformData* platform = globals->filterRecord->platformData;
    HWND owner = platform ? static_cast<HWND>(platform->hwnd) : nullptr;
    gDialogStarted = 0;
    SetLastError(ERROR_SUCCESS);
    DialogBoxParamA(static_cast<HINSTANCE>(gModuleInstance),
                    MAKEINTRESOURCEA(KESTRANE_TONE_DIALOG_ID), owner, ToneDialogProc,
                    reinterpret_cast<LPARAM>(globals));
    const DWORD error = GetLastError();
    gPreviewBusy = 0;
    globals->toneWorkspace = nullptr;
    ReleaseToneWorkspace(&previews);
    UnloadCommonControls(commonControls);
    if (!gDialogStarted) {
        ReportDialogUnavailable(globals, error);
        return false;
    }
    return *globals->result == noErr;
}
