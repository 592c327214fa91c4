#include "dialog_driver.h"

#include <commctrl.h>

#include <stdio.h>

#include <thread>

#include <gtest/gtest.h>

#include "preview_protocol/preview_busy.h"
#include "ui/tone_dialog.h"

namespace {

// Posted to the dialog to find out when everything posted before it is handled.
constexpr UINT kIdleProbe = WM_APP + 200;
HANDLE gIdleEvent = nullptr;
HHOOK gProbeHook = nullptr;
volatile bool gProbeIdle = false;
// The screen position of the last pointer move the dialog's thread took: a pointer
// placed by SetCursorPos reaches the window later, as input.
volatile LONG gLastMoveX = 0;
volatile LONG gLastMoveY = 0;

// True when a message other than a timer is still queued for this thread: input,
// posted work (a redraw request, a cancel, a deferred command) or a pending paint.
// Timers are left out: an edit box's caret blinks by one for as long as it has the
// focus. Peeking does not remove anything, and the hook below ignores such peeks.
bool OtherQueuedWork() {
    struct Range {
        UINT first;
        UINT last;
    };
    const UINT kSystemTimer = 0x0118;  // the caret's timer, not in the SDK headers
    const Range kUntimed[] = {{0, WM_TIMER - 1},
                              {WM_TIMER + 1, kSystemTimer - 1},
                              {kSystemTimer + 1, 0xFFFF}};
    MSG queued;
    for (const Range& r : kUntimed) {
        if (PeekMessageA(&queued, nullptr, r.first, r.last, PM_NOREMOVE | PM_NOYIELD))
            return true;
    }
    return false;
}

// Runs on the dialog's thread for every message it takes off its queue, in the
// modal loop and in the render's poll alike. The answer goes back to the driver,
// which asks again later when the thread was not idle: a probe posted again from
// here would be found by the same poll at once, over and over.
LRESULT CALLBACK ProbeHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && wparam == PM_REMOVE) {
        MSG* msg = reinterpret_cast<MSG*>(lparam);
        if (msg->message == WM_MOUSEMOVE) {
            InterlockedExchange(&gLastMoveX, msg->pt.x);
            InterlockedExchange(&gLastMoveY, msg->pt.y);
        }
        if (msg->message == kIdleProbe) {
            msg->message = WM_NULL;
            gProbeIdle = gPreviewBusy == 0 && !OtherQueuedWork();
            SetEvent(gIdleEvent);
        }
    }
    return CallNextHookEx(gProbeHook, code, wparam, lparam);
}

struct FindDialog {
    HWND found;
};

BOOL CALLBACK TakeDialog(HWND window, LPARAM lparam) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "#32770") == 0) {
        reinterpret_cast<FindDialog*>(lparam)->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForDialog(DWORD thread, volatile LONG* ended) {
    for (int i = 0; i < 1000 && !*ended; ++i) {
        FindDialog f = {nullptr};
        EnumThreadWindows(thread, TakeDialog, reinterpret_cast<LPARAM>(&f));
        if (f.found) return f.found;
        Sleep(10);
    }
    return nullptr;
}

}  // namespace

static bool DialogGone(const Driver& d) { return d.ended || !IsWindow(d.dialog); }

bool WaitIdle(Driver& d) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitLimitMs) {
        if (DialogGone(d)) return false;
        ResetEvent(gIdleEvent);
        PostMessageA(d.dialog, kIdleProbe, 0, 0);
        // In slices, so that a dialog ended meanwhile (its probe then lost) is noticed.
        bool answered = false;
        while (!answered && GetTickCount() - start < kWaitLimitMs) {
            answered = WaitForSingleObject(gIdleEvent, 50) == WAIT_OBJECT_0;
            if (!answered && DialogGone(d)) return false;
        }
        if (answered && gProbeIdle) return true;
        Sleep(5);
    }
    ADD_FAILURE() << "the dialog did not become idle within " << kWaitLimitMs / 1000 << " s";
    return false;
}

bool WaitFor(Driver& d, const std::function<bool()>& condition, const char* what) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kWaitLimitMs) {
        if (condition()) return true;
        if (d.ended) break;
        Sleep(5);
    }
    if (condition()) return true;
    ADD_FAILURE() << "waited in vain for " << what;
    return false;
}

bool WaitForRenderStarts(Driver& d, LONG count) {
    return WaitFor(
        d, [&] { return d.host->renderStarts >= count; }, "a render to start");
}

bool WaitUntilEnded(Driver& d) {
    return WaitFor(
        d, [&] { return d.ended != 0; }, "the dialog to end");
}

HWND Item(Driver& d, int id) { return GetDlgItem(d.dialog, id); }

std::string ItemText(Driver& d, int id) {
    char text[256] = {};
    SendMessageA(Item(d, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ItemTextW(Driver& d, int id) {
    WCHAR text[256] = {};
    SendMessageW(Item(d, id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

HWND FocusedWindow(Driver& d) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(d.dialogThread, &info);
    return info.hwndFocus;
}

void Focus(Driver& d, int id) {
    SendMessageA(d.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(d, id)), TRUE);
    WaitIdle(d);
}

void Click(Driver& d, int id) {
    PostMessageA(Item(d, id), BM_CLICK, 0, 0);
    WaitIdle(d);
}

void TypeText(Driver& d, int id, const char* text) {
    // Focusing a box selects its text; go on typing at the end as a user would.
    HWND box = Item(d, id);
    if (FocusedWindow(d) != box) Focus(d, id);
    const WPARAM end = WPARAM(GetWindowTextLengthA(box));
    SendMessageA(box, EM_SETSEL, end, LPARAM(end));
    for (const char* p = text; *p; ++p) {
        PostMessageA(Item(d, id), WM_CHAR, WPARAM(static_cast<unsigned char>(*p)), 1);
        WaitIdle(d);
    }
}

void ClearBox(Driver& d, int id) {
    Focus(d, id);
    SendMessageA(Item(d, id), EM_SETSEL, 0, -1);
    PostMessageA(Item(d, id), WM_CHAR, VK_BACK, 1);
    WaitIdle(d);
}

void PressKey(Driver& d, HWND target, UINT vk) {
    if (!target) target = d.dialog;
    const UINT scan = MapVirtualKeyA(vk, 0);
    PostMessageA(target, WM_KEYDOWN, vk, LPARAM(1 | (scan << 16)));
    PostMessageA(target, WM_KEYUP, vk, LPARAM(1 | (scan << 16) | (3u << 30)));
}

void MoveSlider(Driver& d, int id, int position) {
    HWND slider = Item(d, id);
    SendMessageA(slider, TBM_SETPOS, TRUE, position);
    SendMessageA(d.dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position),
                 reinterpret_cast<LPARAM>(slider));
    SendMessageA(d.dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                 reinterpret_cast<LPARAM>(slider));
    WaitIdle(d);
}

// The move reaches the dialog as input some time after SetCursorPos returns, possibly
// after messages a test sends next: a drag sent at once would then see the pointer
// jump back to where it was placed. So the move must have been taken first.
void PlacePointer(Driver& d, int id, int x, int y) {
    POINT at = {x, y};
    ClientToScreen(Item(d, id), &at);
    POINT now = {};
    GetCursorPos(&now);
    if (now.x != at.x || now.y != at.y) {
        SetCursorPos(at.x, at.y);
        WaitFor(
            d, [&] { return gLastMoveX == at.x && gLastMoveY == at.y; },
            "the dialog taking the pointer's move");
    }
    WaitIdle(d);
}

void DragTo(HWND pane, int x, int y) {
    POINT at = {x, y};
    ClientToScreen(pane, &at);
    SetCursorPos(at.x, at.y);
    SendMessageA(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
}

bool WaitForPan(Driver& d, double row, double column) {
    const FilterGlobals& g = d.host->globals;
    if (WaitFor(
            d, [&] { return g.panRow == row && g.panColumn == column; }, "the pan"))
        return true;
    ADD_FAILURE() << "pan (" << g.panRow << ", " << g.panColumn << "), expected (" << row << ", "
                  << column << ")";
    return false;
}

void PostCancel(Driver& d) {
    PostMessageA(d.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(d, IDCANCEL)));
}

DialogOutcome RunDialogWithDriver(DialogHost* host, const std::function<void(Driver&)>& script,
                                  DWORD timeoutMs) {
    DialogOutcome outcome = {};
    Driver d;
    d.host = host;
    d.dialogThread = GetCurrentThreadId();
    d.dialog = nullptr;
    d.ended = 0;
    if (!gIdleEvent) gIdleEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    gProbeHook = SetWindowsHookExA(WH_GETMESSAGE, ProbeHook, nullptr, d.dialogThread);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);

    std::thread driver([&] {
        d.dialog = WaitForDialog(d.dialogThread, &d.ended);
        if (!d.dialog) return;
        outcome.found = true;
        if (WaitIdle(d)) script(d);
        if (!d.ended && IsWindow(d.dialog)) {
            outcome.leftOpen = true;
            PostCancel(d);
        }
    });
    std::thread watchdog([&] {
        if (WaitForSingleObject(done, timeoutMs) == WAIT_OBJECT_0) return;
        outcome.timedOut = true;
        if (d.dialog) PostCancel(d);
        if (WaitForSingleObject(done, 20000) == WAIT_OBJECT_0) return;
        fprintf(stderr, "dialog did not end after the watchdog's cancel\n");
        fflush(stderr);
        // Not ExitProcess: a dialog that is stuck may hold the loader lock, which the
        // clean-up at exit needs.
        TerminateProcess(GetCurrentProcess(), 3);
    });

    outcome.answer = RunToneDialog(&host->globals);
    InterlockedExchange(&d.ended, 1);
    SetEvent(done);
    driver.join();
    watchdog.join();
    UnhookWindowsHookEx(gProbeHook);
    gProbeHook = nullptr;
    CloseHandle(done);
    // Drop whatever the ended dialog left posted to this thread.
    MSG leftover;
    while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
    return outcome;
}
