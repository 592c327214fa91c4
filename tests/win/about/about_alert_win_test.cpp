// The about box (through the module's PluginMain) and the warning alert, on screen.
// A watcher thread finds each box, checks it and closes it; every wait has a limit,
// after which the watcher closes whatever it finds and the test fails.
#include "host/host_interface.h"
#include "kestrane_version.h"
#include "ui/alert.h"
#include "ui/center_dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

const DWORD kFindLimitMs = 15000;
const DWORD kCloseLimitMs = 5000;

struct ThreadDialogSearch {
    HWND found;
};

BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM data) {
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "#32770" && IsWindowVisible(window)) {
        reinterpret_cast<ThreadDialogSearch*>(data)->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND VisibleDialogOf(DWORD threadId) {
    ThreadDialogSearch search{nullptr};
    EnumThreadWindows(threadId, TakeVisibleDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits for a dialog of the thread; null when none appears within the limit or when
// stop is raised first.
HWND WaitForDialog(DWORD threadId, DWORD limitMs, const std::atomic<bool>* stop = nullptr) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limitMs) {
        if (HWND box = VisibleDialogOf(threadId)) return box;
        if (stop && stop->load()) return nullptr;
        Sleep(20);
    }
    return nullptr;
}

bool WaitUntilGone(HWND box, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limitMs) {
        if (!IsWindow(box) || !IsWindowVisible(box)) return true;
        Sleep(20);
    }
    return false;
}

// Last resort of a watcher: end the box so that the test thread never hangs.
void ForceClose(HWND box) {
    PostMessageA(box, WM_CLOSE, 0, 0);
    if (!WaitUntilGone(box, kCloseLimitMs)) PostMessageA(box, WM_COMMAND, IDOK, 0);
}

std::wstring ItemText(HWND box, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(box, id, text, 512);
    return text;
}

class ModuleOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("KESTRANE_MODULE");
        ASSERT_NE(path, nullptr) << "KESTRANE_MODULE names the module under test";
        module = LoadLibraryA(path);
        ASSERT_NE(module, nullptr) << "cannot load " << path;
        testThread = GetCurrentThreadId();
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
    DWORD testThread = 0;
};

// ---- about box -----------------------------------------------------------------

struct AboutWatch {
    DWORD thread;
    bool found = false;
    std::wstring text;
    bool openAfterKeys = false;
    bool closedByClick = false;
    RECT frame = {};
    DialogPosition wanted = {};
};

void WatchAboutBox(AboutWatch* w) {
    HWND box = WaitForDialog(w->thread, kFindLimitMs);
    if (!box) return;
    w->found = true;
    w->text = ItemText(box, 1001);
    GetWindowRect(box, &w->frame);

    // Without an owner the box sits over the desktop; it has no system menu.
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    DialogPlacementInput in = {desktop.left,
                               desktop.top,
                               desktop.right,
                               desktop.bottom,
                               GetSystemMetrics(SM_CXSIZE),
                               false,
                               w->frame.right - w->frame.left,
                               w->frame.bottom - w->frame.top,
                               GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN)};
    w->wanted = CenterDialogPlacement(in);

    // Enter and Escape reach the box as IDOK and IDCANCEL; neither closes it.
    PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(box, WM_KEYUP, VK_RETURN, 0);
    PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(box, WM_KEYUP, VK_ESCAPE, 0);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    // Let the box's thread work through them: a message sent after the posted ones is
    // answered only once they are handled.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(box, WM_NULL, 0, 0, SMTO_NORMAL, kCloseLimitMs, &ignored);
    w->openAfterKeys = IsWindow(box) && IsWindowVisible(box);

    PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    PostMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    w->closedByClick = WaitUntilGone(box, kCloseLimitMs);
    if (!w->closedByClick) ForceClose(box);
}

TEST_F(ModuleOnScreen, AboutBoxShowsTheTextAndClosesOnAClickOnly) {
    PluginMainProc pluginMain = reinterpret_cast<PluginMainProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "PluginMain")));
    ASSERT_NE(pluginMain, nullptr);
    PlatformData platform = {nullptr};
    AboutRecord about = {};
    about.platformData = &platform;
    intptr_t slot = 0;
    int16_t result = -1;

    AboutWatch watch;
    watch.thread = testThread;
    std::thread watcher(WatchAboutBox, &watch);
    pluginMain(filterSelectorAbout, &about, &slot, &result);
    watcher.join();

    ASSERT_TRUE(watch.found) << "no about box appeared";
    EXPECT_EQ(watch.text, L"Kestrane\n\n" KESTRANE_VERSION_TEXT
                          "\n\nCopyright (C) 2004-2005 Zembro\n\nKestrane");
    EXPECT_TRUE(watch.openAfterKeys);
    EXPECT_TRUE(watch.closedByClick);
    EXPECT_EQ(watch.frame.left, watch.wanted.x);
    EXPECT_EQ(watch.frame.top, watch.wanted.y);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(slot, 0);
}

// ---- warning alert -------------------------------------------------------------

struct AlertWatch {
    DWORD thread;
    std::atomic<bool> done{false};
    int boxes = 0;
    std::wstring text;
    bool warningIcon = false;
    bool onlyOk = false;
    bool closed = true;
};

bool HasWarningIcon(HWND box) {
    HICON warning = LoadIconA(nullptr, IDI_WARNING);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        if (reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) == warning) {
            return true;
        }
    }
    return false;
}

bool ShownButton(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button && IsWindowVisible(button);
}

void WatchAlerts(AlertWatch* w) {
    const DWORD start = GetTickCount();
    while (!w->done.load() && GetTickCount() - start < kFindLimitMs) {
        HWND box = WaitForDialog(w->thread, kFindLimitMs, &w->done);
        if (!box) break;
        if (++w->boxes == 1) {
            w->text = ItemText(box, 0xFFFF);
            w->warningIcon = HasWarningIcon(box);
            w->onlyOk = ShownButton(box, IDOK) && !ShownButton(box, IDCANCEL) &&
                        !ShownButton(box, IDYES) && !ShownButton(box, IDNO);
        }
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        if (!WaitUntilGone(box, kCloseLimitMs)) {
            w->closed = false;
            ForceClose(box);
        }
    }
}

OSErr AdvanceStateStub() { return 0; }  // the C convention, as the host's callbacks

const wchar_t kEnglishLine[] =
    L"This host lacks advanceState (filter interface 3.0 or later is required).";
const wchar_t kJapaneseLine[] =
    L"このホストは advanceState に対応していません (フィルタインターフェース 3.0 "
    L"以降が必要です)。";

TEST_F(ModuleOnScreen, MissingAdvanceStateShowsOneWarning) {
    AlertWatch watch;
    watch.thread = testThread;
    std::thread watcher(WatchAlerts, &watch);
    const Boolean offered = CheckAdvanceState(nullptr, module);
    watch.done = true;
    watcher.join();

    EXPECT_FALSE(offered);
    EXPECT_EQ(watch.boxes, 1);
    EXPECT_TRUE(watch.closed);
    EXPECT_TRUE(watch.warningIcon);
    EXPECT_TRUE(watch.onlyOk);
    // A Japanese interface shows the Japanese table's text (its Japanese line read
    // right whatever the ANSI code page is), any other the English table's.
    RecordProperty("AnsiCodePage", int(GetACP()));
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE) {
        EXPECT_EQ(watch.text, std::wstring(kJapaneseLine) + L"\n" + kEnglishLine);
    } else {
        EXPECT_EQ(watch.text, std::wstring(kEnglishLine));
    }
}

TEST_F(ModuleOnScreen, OfferedAdvanceStateAndAlertIdZeroShowNothing) {
    AlertWatch watch;
    watch.thread = testThread;
    std::thread watcher(WatchAlerts, &watch);
    const Boolean offered = CheckAdvanceState(AdvanceStateStub, module);
    const intptr_t shown = ShowWarningAlert(module, nullptr, 0, 16992, nullptr, nullptr);
    watch.done = true;
    watcher.join();

    EXPECT_TRUE(offered);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(watch.boxes, 0);
}

}  // namespace
