// The one kind of test seam. A seam is a plug-in-wide slot of plain data, zero (the
// module's own behaviour) until a test changes it, so that the DLL needs no start-up
// code for it. A test changes a slot only for the life of a ScopedSeam, whose
// destructor puts the old value back: a failed assertion that leaves a test early
// cannot hand a changed setting to the next one. Seams nest; inner ones end first.
//
//     const ScopedSeam heap(&gBlockHeapHooks, BlockHeapHooks{WatchedAllocate, nullptr});
//
// The slots: gBlockHeapHooks (memory/block_heap.h), gCrewStartSeam (engine/crew_tree.h),
// and the scripting of the native doubles here: gToneDialogStandIn, gPreviewPollStandIn,
// gAlertRecording.
// tests/support/CMakeLists.txt checks that nothing outside this header assigns them.
#ifndef KESTRANE_TESTS_SCOPED_SEAM_H
#define KESTRANE_TESTS_SCOPED_SEAM_H

template <typename T>
struct ScopedSeam {
    ScopedSeam(T* changed, T value) : slot(changed), saved(*changed) { *changed = value; }
    ~ScopedSeam() { *slot = saved; }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

    T* const slot;
    const T saved;
};

#endif
