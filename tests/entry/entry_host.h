// The host the entry and lifecycle tests call the module from: filterhost's own suites
// (frontends/filterhost, linked as filterhost_portable) over a picture, as RunFilter sets
// them up for a run: the filter record filled as before Parameters, advanceState
// serving each request from the picture, the handle suite, the descriptor suites
// (with no descriptor to replay) and the progress and abort callbacks. Nothing is
// delivered and there is no parameter handle until the module asks; a request inside
// the picture is served in place, so what the module writes is the session's result.
// The test makes the plug-in's calls itself. The callbacks find the host through
// filterhost's one session: one host at a time.
#ifndef KESTRANE_TESTS_ENTRY_HOST_H
#define KESTRANE_TESTS_ENTRY_HOST_H

#include <cstdlib>
#include <utility>
#include <vector>

#include "descriptor_suite.h"
#include "filter_record.h"
#include "handle_suite.h"
#include "host_session.h"
#include "image_buffers.h"
#include "memory/block_heap.h"
#include "scoped_seam.h"

// rows × columns pixels of 8-bit samples (colourPlanes, and an alpha plane behind
// them with alpha) that all differ from their neighbours: byte i is i × 37 mod 256.
inline HostImage ScatteredPicture(int rows, int columns, int colourPlanes, bool alpha = false) {
    HostImage picture;
    picture.width = columns;
    picture.height = rows;
    picture.colourPlanes = colourPlanes;
    picture.hasAlpha = alpha;
    picture.pixels.resize(size_t(picture.RowBytes()) * size_t(rows));
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint8_t(i * 37 % 256);
    return picture;
}

// Of the options the host reads, these matter here: dialog (the play mode asks for
// the dialog, as with --dialog), alphaInPlanes, failAdvanceState and abortAfter. The
// host is always quiet, and an old one (--old-host): these tests look at the record's
// 16-bit requests, which a host of big documents does not read once the module has
// chosen its 32-bit ones (big_document_test.cpp has that host).
struct EntryHost {
    explicit EntryHost(HostImage picture, const HostOptions& given = HostOptions())
        : options(given), input(std::move(picture)) {
        options.quiet = true;
        options.oldHost = true;
        descriptorParameters.playInfo = options.dialog ? plugInDialogDisplay
                                                       : plugInDialogDontDisplay;
        descriptorParameters.readDescriptorProcs = HostReadDescriptorProcs();
        descriptorParameters.writeDescriptorProcs = HostWriteDescriptorProcs();
        suites.platformData = &platform;
        suites.handleProcs = HostHandleProcs(1);
        suites.descriptorParameters = &descriptorParameters;
        session.options = &options;
        session.source = &input;
        session.result = input;
        session.mask = &mask;
        session.filterRect = VRect{0, 0, input.height, input.width};
        session.record = &record;
        FillFilterRecord(session, suites, nullptr, &record);
        gSession = &session;
    }
    ~EntryHost() {
        // What the module wrote at Finish is the host's to dispose of.
        DisposeHostHandle(descriptorParameters.descriptor);
        gSession = nullptr;
    }
    EntryHost(const EntryHost&) = delete;
    EntryHost& operator=(const EntryHost&) = delete;

    // The picture as the module has left it so far.
    const std::vector<uint8_t>& Output() const { return session.result.pixels; }

    HostOptions options;
    const HostImage input;
    const HostImage mask;  // none: no selection mask
    PlatformData platform = {nullptr};
    PIDescriptorParameters descriptorParameters = PIDescriptorParameters();
    HostSuites suites;
    HostSession session;
    FilterRecord record;
};

// The module's block heap grants the next `granted` blocks and refuses every later
// one, for as long as the refusal lives.
struct BlockHeapRefusal {
    explicit BlockHeapRefusal(int granted) { Granted() = granted; }
    const ScopedSeam<BlockHeapHooks> heap{&gBlockHeapHooks, BlockHeapHooks{Allocate, nullptr}};
    static int& Granted() {
        static int granted = 0;
        return granted;
    }
    static void* Allocate(size_t bytes) {
        if (Granted() <= 0) return nullptr;
        --Granted();
        return malloc(bytes);
    }
};

#endif
