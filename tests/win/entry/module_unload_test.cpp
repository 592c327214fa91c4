// The module as a host loads and unloads it: a copy of the built .8bf loaded under a
// name of its own, run silently through filterhost's suites, then freed. No thread of
// the module's is left between runs or once it is unloaded, and it does unload.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "process_threads_win.h"
#include "run_sequence.h"

namespace {

// Where a module lies in memory, from its own header.
struct ModuleRange {
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

ModuleRange RangeOf(HMODULE module) {
    const uint8_t* base = reinterpret_cast<const uint8_t*>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    ModuleRange range;
    range.begin = reinterpret_cast<uintptr_t>(base);
    range.end = range.begin + nt->OptionalHeader.SizeOfImage;
    return range;
}

// The address a thread started at, as the system keeps it.
uintptr_t StartOfThread(DWORD id) {
    typedef LONG(WINAPI * QueryThread)(HANDLE, int, void*, ULONG, ULONG*);
    static const QueryThread query = reinterpret_cast<QueryThread>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    const int kStartAddress = 9;  // ThreadQuerySetWin32StartAddress
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
    if (!thread || !query) return 0;
    void* start = nullptr;
    const LONG status = query(thread, kStartAddress, &start, sizeof start, nullptr);
    CloseHandle(thread);
    return status == 0 ? reinterpret_cast<uintptr_t>(start) : 0;
}

bool StartedIn(DWORD id, const void* context) {
    const ModuleRange& range = *static_cast<const ModuleRange*>(context);
    const uintptr_t start = StartOfThread(id);
    return start >= range.begin && start < range.end;
}

// The threads of this process that started in the module's code: its helpers. Other
// threads (Wine starts some of its own) do not count.
int ThreadsStartedIn(const ModuleRange& range) {
    return ThreadsOfThisProcessWhere(StartedIn, &range);
}

// Large enough that the pass shares its rows with helper threads.
HostImage Photograph() {
    HostImage image;
    image.width = 2000;
    image.height = 1200;
    image.colourPlanes = 3;
    image.pixels.resize(size_t(image.RowBytes()) * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint8_t((i * 31 + i / 4099) % 256);
    return image;
}

TEST(ModuleUnload, RunsLeaveNoThreadAndTheModuleGoes) {
    const char* built = getenv("KESTRANE_MODULE");
    ASSERT_NE(built, nullptr);
    const char* copy = "unload_copy.8bf";
    ASSERT_TRUE(CopyFileA(built, copy, FALSE));
    HMODULE module = LoadLibraryA(copy);
    ASSERT_NE(module, nullptr);
    const ModuleRange range = RangeOf(module);
    const PluginMainProc entry = reinterpret_cast<PluginMainProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "PluginMain")));
    ASSERT_NE(entry, nullptr);

    const HostImage picture = Photograph();
    HostOptions options;
    options.quiet = true;
    PluginKeep keep;
    // A first run and two repeats, as an editor keeps the plug-in between them.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        HostSession session;
        const RunOutcome outcome = RunFilter(entry, options, picture, HostImage(), {}, nullptr,
                                             &session, &keep);
        EXPECT_EQ(outcome.result, 0) << outcome.failedSelector;
        EXPECT_NE(session.result.pixels, picture.pixels);
        EXPECT_EQ(ThreadsStartedIn(range), 0) << "a helper outlived the run";
    }

    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA(copy), nullptr) << "the module is still loaded";
    EXPECT_EQ(ThreadsStartedIn(range), 0) << "a thread runs where the module was";
    DeleteFileA(copy);
}

}  // namespace
