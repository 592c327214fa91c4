// The run. Start failing ends the run without Continue or Finish; Continue failing
// still gets Finish, so the plug-in can release what it holds.
#include "run_sequence.h"

#include <stddef.h>

#include <chrono>

#include "descriptor_suite.h"
#include "filter_record.h"
#include "handle_suite.h"
#include "image_buffers.h"
#include "plugin_requests.h"
#include "progress.h"

namespace {

const char* SelectorName(int16_t selector) {
    static const char* kNames[] = {"About", "Parameters", "Prepare",
                                   "Start", "Continue",   "Finish"};
    return selector >= 0 && selector <= 5 ? kNames[selector] : "?";
}

// Adds the time spent inside the call to selectorMs[selector] when that is given.
int16_t CallPlugin(PluginMainProc entry, int16_t selector, void* record, intptr_t* data,
                   HostSession* session, double* selectorMs) {
    int16_t result = 0;
    if (session) session->selectors.push_back(selector);
    const auto start = std::chrono::steady_clock::now();
    entry(selector, record, data, &result);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() -
                                                            start;
    if (selectorMs && selector >= 0 && selector <= 5) selectorMs[selector] += spent.count();
    return result;
}

bool RequestsEmpty(const FilterRecord& record) {
    const PluginRequests requests = RequestsOf(record);
    return IsEmptyRect(requests.in) && IsEmptyRect(requests.out) && IsEmptyRect(requests.mask);
}

// Whether the buffers delivered last still answer the record's request.
bool DeliveredMatches(const HostSession& session, const FilterRecord& record) {
    const bool maskWanted = record.haveMask && session.mask->width > 0;
    const PluginRequests requests = RequestsOf(record);
    return session.delivered && SameRect(session.in.rect, requests.in) &&
           session.in.loPlane == record.inLoPlane && session.in.hiPlane == record.inHiPlane &&
           SameRect(session.out.rect, requests.out) &&
           session.out.loPlane == record.outLoPlane &&
           session.out.hiPlane == record.outHiPlane &&
           (!maskWanted || SameRect(session.maskBuffer.rect, requests.mask));
}

// The image at 1/factor of its size by nearest sampling; empty at factor 1.
HostImage Reduced(const HostImage& image, int factor) {
    HostImage small;
    if (factor <= 1 || image.width == 0) return small;
    small.colourPlanes = image.colourPlanes;
    small.hasAlpha = image.hasAlpha;
    small.bytesPerSample = image.bytesPerSample;
    small.width = (image.width + factor - 1) / factor;
    small.height = (image.height + factor - 1) / factor;
    small.pixels.assign(size_t(small.RowBytes()) * small.height, 0);
    for (int r = 0; r < small.height; ++r)
        for (int c = 0; c < small.width; ++c)
            for (int p = 0; p < image.TotalPlanes(); ++p)
                SetSample(&small, r, c, p, GetSample(image, r * factor, c * factor, p));
    return small;
}

VRect FilterRectFor(const HostOptions& options, const HostImage& image, int factor) {
    VRect rect = {0, 0, image.height, image.width};
    if (!options.haveRect) return rect;
    auto scaled = [&](int v, int limit) {
        const int s = int((int64_t(v) + factor - 1) / factor);
        return s < limit ? s : limit;
    };
    rect.top = scaled(options.rect[0], image.height);
    rect.left = scaled(options.rect[1], image.width);
    rect.bottom = scaled(options.rect[2], image.height);
    rect.right = scaled(options.rect[3], image.width);
    return rect;
}

int16_t PlayInfoFor(const HostOptions& options) {
    if (options.playInfo >= 0) return int16_t(options.playInfo);
    return options.dialog ? plugInDialogDisplay : plugInDialogDontDisplay;
}

// Parameters (with the dialog), Prepare, Start, the Continue loop, Finish.
int16_t RunOnce(PluginMainProc entry, FilterRecord* record, intptr_t* data, HostSession* session,
                std::string* failedSelector, double* selectorMs) {
    const HostOptions& options = *session->options;
    auto step = [&](int16_t selector) {
        const int16_t result = CallPlugin(entry, selector, record, data, session, selectorMs);
        if (result != noErr && failedSelector->empty()) *failedSelector = SelectorName(selector);
        return result;
    };
    if (options.dialog) {
        const int16_t result = step(filterSelectorParameters);
        if (result != noErr) return result;
    }
    int16_t result = step(filterSelectorPrepare);
    if (result != noErr) return result;
    result = step(filterSelectorStart);
    if (result != noErr) return result;
    int16_t continueResult = noErr;
    for (int guard = 0; !RequestsEmpty(*record) && guard < 1000000; ++guard) {
        if (!DeliveredMatches(*session, *record)) {
            continueResult = DeliverRequestedBuffers(session);
            if (continueResult != noErr) {
                *failedSelector = "advanceState";
                break;
            }
        }
        continueResult = step(filterSelectorContinue);
        if (continueResult != noErr) break;
    }
    StoreOutputBuffer(session);
    const int16_t finishResult = step(filterSelectorFinish);
    EndProgressBar(session);
    return continueResult != noErr ? continueResult : finishResult;
}

// An old host's record ends within the bytes after depth, and a host that predates
// them leaves them zero: a plug-in has no business writing there.
bool WrotePastDepth(const FilterRecord& record) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (size_t i = offsetof(FilterRecord, depth) + sizeof record.depth; i < sizeof record; ++i)
        if (bytes[i] != 0) return true;
    return false;
}

}  // namespace

std::string ResultName(int16_t result) {
    switch (result) {
    case memFullErr:
        return "-108 out of memory";
    case userCanceledErr:
        return "-128 cancelled";
    case filterBadParameters:
        return "-30100 bad parameters";
    case errMissingParameter:
        return "-1715 missing parameter";
    default:
        return std::to_string(result);
    }
}

int16_t RunAbout(PluginMainProc entry, void* owner) {
    PlatformData platform = {owner};
    AboutRecord about = AboutRecord();
    about.platformData = &platform;
    intptr_t data = 0;
    return CallPlugin(entry, filterSelectorAbout, &about, &data, nullptr, nullptr);
}

RunOutcome RunFilter(PluginMainProc entry, const HostOptions& options, const HostImage& input,
                     const HostImage& mask, const std::vector<DescriptorEntry>& descriptor,
                     void* owner, HostSession* session, PluginKeep* keep) {
    RunOutcome outcome;
    PlatformData platform = {owner};
    PIDescriptorParameters descriptorParameters = PIDescriptorParameters();
    HostSuites suites;
    suites.platformData = &platform;
    suites.advanceState = !options.noAdvanceState;
    if (options.handleSuiteVersion > 0)
        suites.handleProcs = HostHandleProcs(int16_t(options.handleSuiteVersion));
    if (!options.noDescriptors) suites.descriptorParameters = &descriptorParameters;
    const bool haveDescriptor = !descriptor.empty() && suites.handleProcs;

    intptr_t& data = keep->data;
    Handle& parameters = keep->parameters;
    FilterRecord record;
    session->options = &options;
    gSession = session;
    for (int run = 0; run < options.runs; ++run) {
        const int factor = RunScale(options, run);
        // At full size the document is used as it was read; only the result is a copy.
        session->reduced = Reduced(input, factor);
        session->source = factor > 1 && input.width > 0 ? &session->reduced : &input;
        if (!(run == 0 && factor <= 1 && session->resultPrepared))
            session->result = *session->source;
        session->reducedMask = Reduced(mask, factor);
        session->mask = factor > 1 && mask.width > 0 ? &session->reducedMask : &mask;
        session->filterRect = FilterRectFor(options, *session->source, factor);
        session->record = &record;
        session->in = session->out = session->maskBuffer = DeliveredBuffer();
        session->advanceStateCalls = 0;
        session->delivered = false;

        descriptorParameters = PIDescriptorParameters();
        descriptorParameters.playInfo = PlayInfoFor(options);
        descriptorParameters.recordInfo = int16_t(options.recordInfo);
        // Later runs repeat the last filter: the plug-in works from what it kept.
        descriptorParameters.descriptor = haveDescriptor && run == 0
                                              ? NewDescriptorHandle(descriptor)
                                              : nullptr;
        descriptorParameters.readDescriptorProcs = HostReadDescriptorProcs();
        descriptorParameters.writeDescriptorProcs = HostWriteDescriptorProcs();

        const int writtenBefore = WrittenDescriptors();
        FillFilterRecord(*session, suites, parameters, &record);
        outcome.result = RunOnce(entry, &record, &data, session, &outcome.failedSelector,
                                 outcome.selectorMs);
        outcome.bigCoordinates = UsesBigCoordinates(record);
        if (options.oldHost && WrotePastDepth(record)) outcome.wrotePastDepth = true;
        parameters = record.parameters;
        if (outcome.result == noErr) FinishResult(session);
        ReleaseBuffers(session);

        outcome.haveRecorded = false;
        outcome.recorded.clear();
        if (descriptorParameters.descriptor) {
            outcome.recorded = DescriptorHandleEntries(descriptorParameters.descriptor);
            outcome.haveRecorded = WrittenDescriptors() > writtenBefore;
            DisposeHostHandle(descriptorParameters.descriptor);
            descriptorParameters.descriptor = nullptr;
        }
        outcome.recordInfo = descriptorParameters.recordInfo;
        outcome.runsDone = run + 1;
        if (outcome.result != noErr) break;
    }
    outcome.parametersIsHostHandle = IsHostHandle(parameters);
    outcome.liveHandles = LiveHostHandles() - (outcome.parametersIsHostHandle ? 1 : 0);
    session->record = nullptr;
    // The callbacks of a later plug-in call (About, a stray progress call) find no
    // session rather than this one after it has gone.
    gSession = nullptr;
    return outcome;
}
