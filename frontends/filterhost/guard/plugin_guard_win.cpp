// The guard of a call into the plug-in. Two handlers watch a guarded call, and both
// leave a fault the same way: __builtin_longjmp back to the call's start, which
// restores the frame and stack pointers and runs no unwinding through the frames
// between, so a fault that ruined the plug-in's stack or its unwind data cannot stop
// the way back, in either width.
//  - A vectored handler sees a fault before any frame is searched. It takes the faults
//    of the plug-in's own code, where a smashed stack would defeat the search.
//  - The top-level filter sees what no frame handled: a fault in a library the
//    plug-in called (those libraries handle some faults of their own, such as a probe
//    of a pointer, so the first handler leaves them alone), or an exception the
//    plug-in raised and did not catch.
// On i686 a thread also keeps a chain of exception records in its stack, headed in
// its thread block; the dispatcher and the plug-in may have pushed records into stack
// that the jump leaves behind, so the head goes back to what it was at the call.
// x86-64 finds its handlers from tables and keeps no such chain.
#include "plugin_guard.h"

#include <stdio.h>

#include <windows.h>

namespace {

// The code a run ends with when its plug-in fails: the host's exitPluginError.
const int kPluginFailureExit = 2;

struct Guard {
    volatile DWORD thread;  // the thread of the call in progress; 0 between calls
    void* jump[5];          // __builtin_setjmp's buffer: frame, resume point, stack
    void* frameChain;       // i686: the head of the exception-record chain at the call
    uintptr_t pluginStart;  // the plug-in's image
    uintptr_t pluginEnd;
    int16_t selector;
    DWORD code;  // what the fault was, for the caller
    uintptr_t address;
};

Guard gGuard;
volatile LONG gFaulted = 0;
LPTOP_LEVEL_EXCEPTION_FILTER gEarlierFilter = nullptr;

bool IsFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
        return true;
    default:
        return false;
    }
}

// The head is the first word of the thread block, which fs addresses on i686.
void* FrameChainHead() {
    void* head = nullptr;
#if defined(__i386__)
    asm volatile("movl %%fs:0, %0" : "=r"(head));
#endif
    return head;
}

void SetFrameChainHead(void* head) {
#if defined(__i386__)
    asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
#else
    (void)head;
#endif
}

HMODULE ModuleAt(uintptr_t address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(address), &module))
        return nullptr;
    return module;
}

void ImageRange(HMODULE module, uintptr_t* start, uintptr_t* end) {
    *start = *end = 0;
    if (!module) return;
    const char* base = reinterpret_cast<const char*>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    *start = reinterpret_cast<uintptr_t>(base);
    *end = *start + nt->OptionalHeader.SizeOfImage;
}

// The file name of the library holding address with the offset into it, or "".
std::string PlaceOf(uintptr_t address) {
    HMODULE module = ModuleAt(address);
    char path[MAX_PATH];
    const DWORD n = module ? GetModuleFileNameA(module, path, sizeof path) : 0;
    if (n == 0 || n >= sizeof path) return "";
    const std::string full(path, n);
    char offset[32];
    snprintf(offset, sizeof offset, "+0x%llx",
             static_cast<unsigned long long>(address - reinterpret_cast<uintptr_t>(module)));
    return full.substr(full.find_last_of("/\\") + 1) + offset;
}

// A thread the plug-in started faulted: there is no call of its to return from, and
// the plug-in goes on in a state nobody knows. The process ends, with nothing written
// (a run stages its files only after the plug-in returns). Only the stack is used.
[[noreturn]] void EndForFaultElsewhere(DWORD code, uintptr_t address) {
    char line[200];
    const int n = snprintf(line, sizeof line,
                           "filterhost: the plug-in crashed on a thread of its own during "
                           "selector %d: exception %08lX at %p; no output written\n",
                           int(gGuard.selector), static_cast<unsigned long>(code),
                           reinterpret_cast<void*>(address));
    DWORD written = 0;
    if (n > 0) WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, DWORD(n), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), kPluginFailureExit);
    for (;;) Sleep(INFINITE);
}

[[noreturn]] void LeaveFault(DWORD code, uintptr_t address) {
    InterlockedExchange(&gFaulted, 1);
    if (GetCurrentThreadId() != gGuard.thread) EndForFaultElsewhere(code, address);
    gGuard.code = code;
    gGuard.address = address;
    gGuard.thread = 0;
    SetFrameChainHead(gGuard.frameChain);
    __builtin_longjmp(gGuard.jump, 1);
}

LONG CALLBACK OnFirstSight(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (!gGuard.thread || !IsFault(record->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    const uintptr_t at = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
    if (at < gGuard.pluginStart || at >= gGuard.pluginEnd) return EXCEPTION_CONTINUE_SEARCH;
    LeaveFault(record->ExceptionCode, at);
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info) {
    if (!gGuard.thread) return gEarlierFilter ? gEarlierFilter(info) : EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    LeaveFault(record->ExceptionCode, reinterpret_cast<uintptr_t>(record->ExceptionAddress));
}

void InstallHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    AddVectoredExceptionHandler(1, OnFirstSight);
    gEarlierFilter = SetUnhandledExceptionFilter(OnUnhandled);
}

// True when the call returned; false after a fault, with gGuard telling which. Kept
// out of line: the values it needs after the jump are its arguments alone.
__attribute__((noinline)) bool CallUntilFault(PluginMainProc entry, int16_t selector,
                                              void* record, intptr_t* data, int16_t* result) {
    gGuard.frameChain = FrameChainHead();
    gGuard.selector = selector;
    if (__builtin_setjmp(gGuard.jump) != 0) return false;
    gGuard.thread = GetCurrentThreadId();
    entry(selector, record, data, result);
    gGuard.thread = 0;
    return true;
}

}  // namespace

void CallPluginGuarded(PluginMainProc entry, int16_t selector, void* record, intptr_t* data,
                       int16_t* result, PluginFault* fault) {
    *fault = PluginFault();
    InstallHandlers();
    ImageRange(ModuleAt(reinterpret_cast<uintptr_t>(entry)), &gGuard.pluginStart,
               &gGuard.pluginEnd);
    if (CallUntilFault(entry, selector, record, data, result)) return;
    fault->happened = true;
    fault->code = gGuard.code;
    fault->address = gGuard.address;
    fault->place = PlaceOf(gGuard.address);
    fault->inPlugin = gGuard.address >= gGuard.pluginStart && gGuard.address < gGuard.pluginEnd;
    // A stack that overflowed has lost its guard page; the thread cannot be trusted
    // with another deep call.
    fault->reloadable = fault->inPlugin && fault->code != EXCEPTION_STACK_OVERFLOW;
}

bool PluginHasFaulted() { return InterlockedCompareExchange(&gFaulted, 0, 0) != 0; }

void EndProcessAfterFault(int code) {
    fflush(stdout);
    fflush(stderr);
    // Not ExitProcess: that would run the faulted module's clean-up, which may fault
    // or wait for a lock the fault left held.
    TerminateProcess(GetCurrentProcess(), UINT(code));
    for (;;) Sleep(INFINITE);
}
