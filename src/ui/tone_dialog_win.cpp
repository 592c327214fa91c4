// The modal parameter dialog: four sliders with their edit boxes, the antialias
// box, the zoomable and draggable preview, OK and Cancel. It can be made larger (the
// preview grows), opens at the size and zoom it was left at while the module stays
// loaded, and comes in the user's language (Japanese, or English elsewhere).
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
#include "ui/dialog_layout.h"
#include "ui/dialog_template_text.h"
#include "ui/module_resources.h"
#include "ui/preview_display.h"
#include "ui/preview_geometry.h"
#include "ui/preview_pane.h"
#include "ui/product_text.h"
#include "ui/pstring.h"
#include "ui/resource_language.h"
#include "ui/tone_dialog_ids.h"
#include "ui/zoom_label.h"
#include "ui/zoom_steps.h"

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

// The template of the user's language, found as the dialog opens.
const void* gDialogTemplate = nullptr;
uint32_t gDialogTemplateSize = 0;

// "アンチエイリアス" in Shift_JIS.
const char kAntialiasText[] = "\x83\x41\x83\x93\x83\x60\x83\x47\x83\x43\x83\x8a\x83\x41\x83\x58";
const char kAntialiasEnglishText[] = "Antialias";

// What the dialog was left at, for its next opening while the module stays loaded.
struct RememberedDialog {
    int32_t width;  // window size in pixels
    int32_t height;
    int16_t zoomLevel;
    int16_t fitted;  // left at Fit: the next image is fitted too
    int16_t valid;
};
RememberedDialog gRemembered = {0, 0, 0, 0, 0};

// The user chose Fit and has not zoomed since: a resize fits again.
int gZoomFitted = 0;

// How each control follows the dialog's edges when it is resized.
struct AnchoredControl {
    int id;
    unsigned anchors;
};

const AnchoredControl kAnchoredControls[] = {
    {IDOK, kAnchorTop | kAnchorRight},
    {IDCANCEL, kAnchorTop | kAnchorRight},
    {IDC_TONE_PREVIEW, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom},
    {IDC_TONE_ZOOM_IN, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_ZOOM_LABEL, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_ZOOM_OUT, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_ZOOM_FIT, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_ZOOM_ACTUAL, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_OPTIONS_GROUP, kAnchorLeft | kAnchorRight | kAnchorBottom},
    {IDC_TONE_COARSENESS_LABEL, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_SCALE_LABEL, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_XPOS_LABEL, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_YPOS_LABEL, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_COARSENESS_SLIDER, kAnchorLeft | kAnchorRight | kAnchorBottom},
    {IDC_TONE_SCALE_SLIDER, kAnchorLeft | kAnchorRight | kAnchorBottom},
    {IDC_TONE_XPOS_SLIDER, kAnchorLeft | kAnchorRight | kAnchorBottom},
    {IDC_TONE_YPOS_SLIDER, kAnchorLeft | kAnchorRight | kAnchorBottom},
    {IDC_TONE_COARSENESS_EDIT, kAnchorRight | kAnchorBottom},
    {IDC_TONE_SCALE_EDIT, kAnchorRight | kAnchorBottom},
    {IDC_TONE_XPOS_EDIT, kAnchorRight | kAnchorBottom},
    {IDC_TONE_YPOS_EDIT, kAnchorRight | kAnchorBottom},
    {IDC_TONE_ANTIALIAS, kAnchorLeft | kAnchorBottom},
    {IDC_TONE_SIZE_GRIP, kAnchorRight | kAnchorBottom},
};
constexpr int kAnchoredCount = int(sizeof kAnchoredControls / sizeof kAnchoredControls[0]);

// The controls' rectangles at the template's client size, measured as the dialog opens.
struct DialogLayout {
    int ready;
    int32_t templateWidth;  // client size of the template
    int32_t templateHeight;
    int32_t minimumWidth;  // window size of the template, the smallest the dialog gets
    int32_t minimumHeight;
    LayoutRect placed[kAnchoredCount];
};
DialogLayout gLayout = {};

// Made at run time in both templates, in dialog units, beside "+" and "-".
struct MadeButton {
    int id;
    const char* text;  // "&": Alt and the letter, which no edit box takes
    int x, y, cx, cy;
};
const MadeButton kMadeButtons[] = {
    {IDC_TONE_ZOOM_FIT, "&Fit", 70, 74, 20, 15},
    {IDC_TONE_ZOOM_ACTUAL, "&100 %", 93, 74, 26, 15},
};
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
    if (!gDialogTemplate) return;
    ForEachTemplateItemText(gDialogTemplate, gDialogTemplateSize, SetTemplateTextInUnicode,
                            dialog);
}

LayoutRect ClientRectOf(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    const LayoutRect placed = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return placed;
}

void MakeZoomButtons(HWND dialog) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    HWND after = GetDlgItem(dialog, IDC_TONE_ZOOM_OUT);
    for (const MadeButton& b : kMadeButtons) {
        RECT units = {b.x, b.y, b.x + b.cx, b.y + b.cy};
        MapDialogRect(dialog, &units);
        HWND button = CreateWindowExA(
            0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, units.left,
            units.top, units.right - units.left, units.bottom - units.top, dialog,
            reinterpret_cast<HMENU>(intptr_t(b.id)), static_cast<HINSTANCE>(gModuleInstance),
            nullptr);
        SendMessageA(button, WM_SETFONT, WPARAM(font), FALSE);
        // In the tab order after "-".
        SetWindowPos(button, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = button;
    }
}

void MakeSizeGrip(HWND dialog, int32_t clientW, int32_t clientH) {
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, clientW - cx,
                    clientH - cy, cx, cy, dialog,
                    reinterpret_cast<HMENU>(intptr_t(IDC_TONE_SIZE_GRIP)),
                    static_cast<HINSTANCE>(gModuleInstance), nullptr);
}

// Both templates have a fixed frame (their bytes stay as they are): the sizing border,
// the grip and the zoom buttons come here, keeping the template's client size.
void MakeResizable(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    gLayout.templateWidth = client.right;
    gLayout.templateHeight = client.bottom;
    MakeZoomButtons(dialog);
    MakeSizeGrip(dialog, client.right, client.bottom);
    for (int i = 0; i < kAnchoredCount; ++i) {
        gLayout.placed[i] = ClientRectOf(dialog, GetDlgItem(dialog, kAnchoredControls[i].id));
    }
    const LONG_PTR style = GetWindowLongPtrA(dialog, GWL_STYLE) | WS_THICKFRAME;
    SetWindowLongPtrA(dialog, GWL_STYLE, style);
    RECT frame = {0, 0, client.right, client.bottom};
    AdjustWindowRectEx(&frame, DWORD(style), FALSE,
                       DWORD(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
    gLayout.minimumWidth = frame.right - frame.left;
    gLayout.minimumHeight = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, 0, 0, gLayout.minimumWidth, gLayout.minimumHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    gLayout.ready = 1;
}

RECT WorkAreaOf(HWND dialog) {
    MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    HMONITOR found = MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST);
    if (found && GetMonitorInfoA(found, &monitor)) return monitor.rcWork;
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return screen;
}

void LayOutControls(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    const int32_t grownW = client.right - gLayout.templateWidth;
    const int32_t grownH = client.bottom - gLayout.templateHeight;
    HDWP moves = BeginDeferWindowPos(kAnchoredCount);
    for (int i = 0; i < kAnchoredCount && moves; ++i) {
        HWND control = GetDlgItem(dialog, kAnchoredControls[i].id);
        if (!control) continue;
        const LayoutRect r = AnchoredRect(gLayout.placed[i], kAnchoredControls[i].anchors,
                                          grownW, grownH);
        moves = DeferWindowPos(moves, control, nullptr, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves) EndDeferWindowPos(moves);
    // The group box and the labels leave traces where they were.
    InvalidateRect(dialog, nullptr, TRUE);
}

// The size the user left the dialog at, within the template's size and the work area.
void OpenAtTheRememberedSize(HWND dialog) {
    if (!gRemembered.valid) return;
    const RECT work = WorkAreaOf(dialog);
    const int32_t w = BoundedSide(gRemembered.width, gLayout.minimumWidth,
                                  work.right - work.left);
    const int32_t h = BoundedSide(gRemembered.height, gLayout.minimumHeight,
                                  work.bottom - work.top);
    SetWindowPos(dialog, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RememberDialog(HWND dialog, const FilterGlobals* globals) {
    RECT frame;
    if (!GetWindowRect(dialog, &frame)) return;
    gRemembered.width = frame.right - frame.left;
    gRemembered.height = frame.bottom - frame.top;
    gRemembered.zoomLevel = globals->zoomLevel;
    gRemembered.fitted = int16_t(gZoomFitted);
    gRemembered.valid = 1;
}

BOOL MinimumAndMaximumAsked(HWND dialog, LPARAM lparam) {
    if (!gLayout.ready) return FALSE;
    MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lparam);
    info->ptMinTrackSize.x = gLayout.minimumWidth;
    info->ptMinTrackSize.y = gLayout.minimumHeight;
    const RECT work = WorkAreaOf(dialog);
    info->ptMaxTrackSize.x = work.right - work.left > gLayout.minimumWidth
                                 ? work.right - work.left
                                 : gLayout.minimumWidth;
    info->ptMaxTrackSize.y = work.bottom - work.top > gLayout.minimumHeight
                                 ? work.bottom - work.top
                                 : gLayout.minimumHeight;
    return TRUE;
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

void ShowZoomLabel(HWND dialog, int zoomLevel) {
    PString label;
    ZoomLabelOfLevel(zoomLevel, &label);
    SetItemPString(dialog, IDC_TONE_ZOOM_LABEL, &label);
}

// The zoom the dialog was left at: Fit fits this image; a level stays if the pane
// can show it.
void ZoomAsRemembered(HWND dialog, FilterGlobals* globals) {
    gZoomFitted = 0;
    if (!gRemembered.valid) return;
    if (gRemembered.fitted) {
        FitFilterRect(globals);
        gZoomFitted = 1;
    } else if (ZoomLevelAllowed(globals, gRemembered.zoomLevel)) {
        globals->zoomLevel = gRemembered.zoomLevel;
        PanPreview(globals, 0, 0);
    }
    if (globals->zoomLevel != kZoomLevelStart) ShowZoomLabel(dialog, globals->zoomLevel);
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
    gLayout.ready = 0;
    MakeResizable(dialog);
    OpenAtTheRememberedSize(dialog);
    LayOutControls(dialog);
    CenterDialog(dialog);
    SubclassPreviewPane(dialog, IDC_TONE_PREVIEW, wparam, lparam);
    GetControlRect(dialog, IDC_TONE_PREVIEW, &globals->paneRect);
    AllocPreviewBuffers(globals);
    SetUpPreview(globals);
    ZoomAsRemembered(dialog, globals);

    for (const SliderBinding& b : kSliders) {
        HWND slider = GetDlgItem(dialog, b.slider);
        SendMessageA(slider, TBM_SETRANGEMAX, TRUE, b.maximum);
        SendMessageA(slider, TBM_SETRANGEMIN, TRUE, b.minimum);
        SetSliderValue(dialog, globals, b.slider, b.edit, &(params->*b.field), params->*b.field);
    }

    const bool japanese = ModuleResourceLanguage() == kResourceLanguageJapanese;
    SetShiftJisText(GetDlgItem(dialog, IDC_TONE_ANTIALIAS),
                    japanese ? kAntialiasText : kAntialiasEnglishText);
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

// The first request is handled before the modal loop has shown the dialog (it does
// so once its queue is empty), and the system paints only when nothing is queued:
// the unfiltered picture would wait for the render. So it is shown and painted here.
void PaintDialogNow(HWND dialog) {
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The pane was resized since the last build: its buffers take the new size (only
// here, with no build on the stack that still writes the old size).
void FollowThePaneSize(HWND dialog, FilterGlobals* globals) {
    Rect now;
    GetControlRect(dialog, IDC_TONE_PREVIEW, &now);
    const Rect& was = globals->paneRect;
    if (now.right - now.left == was.right - was.left &&
        now.bottom - now.top == was.bottom - was.top) {
        return;
    }
    if (!ResizePreviewBuffers(globals, now)) return;
    if (gZoomFitted) {
        FitFilterRect(globals);
        ShowZoomLabel(dialog, globals->zoomLevel);
    } else {
        PanPreview(globals, 0, 0);  // the pan limits of the new span
    }
}

// Idle: the render the flag asks for, while the pane keeps its last picture (the
// unfiltered one only until the first render). Under a running render: stop it and
// ask again behind the cancel, so that no second render starts while one is on the
// stack.
BOOL RedrawNowOrAfterTheRunningRender(HWND dialog, WPARAM renderFlag) {
    if (gPreviewBusy == 1) {
        PostBehindCancel(dialog, kPostUntilTaken, WM_PREVIEW_REDRAW, renderFlag, 0,
                         kPostUntilTaken);
        return FALSE;
    }
    FollowThePaneSize(dialog, gDialogGlobals);
    PaintDialogNow(dialog);
    UpdatePreview(PreviewPane(dialog), gDialogGlobals, Boolean(renderFlag));
    return TRUE;
}

BOOL ZoomClicked(HWND dialog, int id, WPARAM wparam) {
    FilterGlobals* globals = gDialogGlobals;
    if (id == IDC_TONE_ZOOM_IN || id == IDC_TONE_ZOOM_OUT) {
        // Past 1200 %, or where the pane's span no longer fits the rectangles, the
        // button does nothing.
        const int32_t level = ZoomStepFrom(globals, globals->zoomLevel, id == IDC_TONE_ZOOM_IN);
        if (level == globals->zoomLevel) return TRUE;
        globals->zoomLevel = int16_t(level);
    } else if (id == IDC_TONE_ZOOM_FIT) {
        FitFilterRect(globals);
    } else {
        globals->zoomLevel = kZoomLevelStart;
        PanPreview(globals, 0, 0);
    }
    gZoomFitted = id == IDC_TONE_ZOOM_FIT;
    ShowZoomLabel(dialog, globals->zoomLevel);
    // The command's wparam is the render flag: the low byte of the button's id, all that
    // Boolean keeps of it, is not zero.
    return RedrawNowOrAfterTheRunningRender(dialog, wparam);
}

// The wheel over the pane zooms around the pointer: forward in, backward out.
BOOL WheelTurned(HWND dialog, WPARAM wparam, LPARAM lparam) {
    HWND pane = PreviewPane(dialog);
    POINT at = {short(LOWORD(lparam)), short(HIWORD(lparam))};
    RECT paneArea;
    GetWindowRect(pane, &paneArea);
    if (!PtInRect(&paneArea, at)) return FALSE;
    FilterGlobals* globals = gDialogGlobals;
    const short delta = short(HIWORD(wparam));
    if (delta == 0) return TRUE;
    const int32_t level = ZoomStepFrom(globals, globals->zoomLevel, delta > 0);
    if (level == globals->zoomLevel) return TRUE;
    ScreenToClient(pane, &at);
    ZoomAroundPanePoint(globals, level, at.x, at.y);
    gZoomFitted = 0;
    ShowZoomLabel(dialog, globals->zoomLevel);
    return RedrawNowOrAfterTheRunningRender(dialog, 1);
}

// The controls follow the new size at once; the pane's picture at the next redraw.
BOOL DialogResized(HWND dialog, WPARAM wparam) {
    if (!gLayout.ready || wparam == SIZE_MINIMIZED) return FALSE;
    LayOutControls(dialog);
    if (gDialogGlobals && gDialogGlobals->previewPixels) RequestRedraw(dialog);
    return FALSE;
}

BOOL RedrawRequested(HWND dialog, WPARAM wparam) {
    // A burst of requests renders once, with the flag of the one being handled.
    DrainQueuedMessages(WM_PREVIEW_REDRAW);
    return RedrawNowOrAfterTheRunningRender(dialog, wparam);
}

void EndCancelled(HWND dialog, INT_PTR endCode) {
    RememberDialog(dialog, gDialogGlobals);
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
    RememberDialog(dialog, gDialogGlobals);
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
    case IDC_TONE_ZOOM_FIT:
    case IDC_TONE_ZOOM_ACTUAL:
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
    case WM_SIZE:
        return DialogResized(dialog, wparam);
    case WM_GETMINMAXINFO:
        return MinimumAndMaximumAsked(dialog, lparam);
    case WM_MOUSEWHEEL:
        return WheelTurned(dialog, wparam, lparam);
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
    gDialogTemplateSize = 0;
    gDialogTemplate = FindModuleResource(gModuleInstance, MAKEINTRESOURCEA(5),
                                         KESTRANE_TONE_DIALOG_ID, &gDialogTemplateSize);
    SetLastError(ERROR_SUCCESS);
    if (gDialogTemplate) {
        DialogBoxIndirectParamA(static_cast<HINSTANCE>(gModuleInstance),
                                static_cast<LPCDLGTEMPLATEA>(gDialogTemplate), owner,
                                ToneDialogProc, reinterpret_cast<LPARAM>(globals));
    } else {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    const DWORD error = GetLastError();
    gLayout.ready = 0;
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

void ForgetToneDialogPlacement(void) { gRemembered.valid = 0; }
