// A host's descriptor suites in miniature, scripted: a read descriptor given as a list
// of entries whose get routines can fail, leave the value alone or deliver any value
// under any key; an open that can refuse its token; a read close that answers any
// error; a write descriptor that records what is put and whose close fails; all over
// descriptors that are plain addresses, so that each can be told apart. filterhost's
// descriptor suites (frontends/filterhost/suites/descriptor_suite.h) do none of that: they only
// carry what they are given and close with "missing parameter" or nothing. The
// handles are filterhost's suite, counted (disposals of these descriptors, which are
// not its handles, are recorded and otherwise ignored). One host at a time, reached
// by the plain callbacks through gFakeHost.
#ifndef KESTRANE_TESTS_FAKE_DESCRIPTOR_HOST_H
#define KESTRANE_TESTS_FAKE_DESCRIPTOR_HOST_H

#include <vector>

#include "counted_handle_suite.h"
#include "host/filter_globals.h"
#include "params/tone_params.h"
#include "unused_read_routines.h"

namespace fake {

struct Entry {
    FourCC key;
    int32_t integer;     // value of an integer entry
    Boolean boolean;     // value of a Boolean entry
    OSErr getError;      // what the get routine reports
    bool deliversValue;  // false: the get routine leaves the value variable alone
};

inline Entry Integer(FourCC key, int32_t v) { return Entry{key, v, 0, 0, true}; }
inline Entry Flag(FourCC key, Boolean v) { return Entry{key, 0, v, 0, true}; }
inline Entry Failing(FourCC key) { return Entry{key, 0, 0, -1, false}; }

struct Put {
    FourCC key;
    int32_t value;
    bool boolean;
    bool operator==(const Put& o) const {
        return key == o.key && value == o.value && boolean == o.boolean;
    }
};

struct Host {
    // Read side.
    std::vector<Entry> entries;
    size_t next = 0;
    bool openYieldsToken = true;
    OSErr closeReadError = 0;
    int openReadCalls = 0;
    int closeReadCalls = 0;
    int getIntegerCalls = 0;
    int getBooleanCalls = 0;
    Handle openedDescriptor = nullptr;
    std::vector<FourCC> keyArray;
    // Write side.
    bool openWriteYieldsToken = true;
    int openWriteCalls = 0;
    int closeWriteCalls = 0;
    std::vector<Put> puts;
    // Handles: what the shared suite was given to dispose of.
    std::vector<Handle>& disposed = gHandleCalls.disposed;

    int readToken = 0;
    int writeToken = 0;
    int hostDescriptor = 0;     // the descriptor the host passes in
    int writtenDescriptor = 0;  // the one its write close makes

    ReadDescriptorProcs readProcs;
    WriteDescriptorProcs writeProcs;
    HandleProcs handleProcs;
    PIDescriptorParameters descriptorParameters;
    FilterRecord record;
    ToneParams params;
    ToneParams* paramsBlock = &params;  // a handle's first field is the data address
    int16_t result = 0;
    FilterGlobals globals;

    Host();
    Handle HostDescriptor() { return reinterpret_cast<Handle>(&hostDescriptor); }
    Handle WrittenDescriptor() { return reinterpret_cast<Handle>(&writtenDescriptor); }
};

inline Host* gFakeHost = nullptr;

inline PIReadDescriptor HOSTCALL OpenRead(PIDescriptorHandle descriptor, FourCC* keys) {
    Host* h = gFakeHost;
    ++h->openReadCalls;
    h->openedDescriptor = descriptor;
    for (FourCC* k = keys; *k != 0; ++k) h->keyArray.push_back(*k);
    h->keyArray.push_back(0);
    return h->openYieldsToken ? reinterpret_cast<PIReadDescriptor>(&h->readToken) : nullptr;
}

inline OSErr HOSTCALL CloseRead(PIReadDescriptor) {
    ++gFakeHost->closeReadCalls;
    return gFakeHost->closeReadError;
}

inline Boolean HOSTCALL GetKey(PIReadDescriptor, FourCC* key, FourCC* type, int32_t* flags) {
    Host* h = gFakeHost;
    if (h->next >= h->entries.size()) return false;
    *key = h->entries[h->next].key;
    *type = h->entries[h->next].key == MakeFourCC('A', 'n', 't', 'i') ? typeBoolean
                                                                      : typeInteger;
    *flags = 0;
    ++h->next;
    return true;
}

inline const Entry& Current() { return gFakeHost->entries[gFakeHost->next - 1]; }

inline OSErr HOSTCALL GetInteger(PIReadDescriptor, int32_t* value) {
    ++gFakeHost->getIntegerCalls;
    if (Current().deliversValue) *value = Current().integer;
    return Current().getError;
}

inline OSErr HOSTCALL GetBoolean(PIReadDescriptor, Boolean* value) {
    ++gFakeHost->getBooleanCalls;
    if (Current().deliversValue) *value = Current().boolean;
    return Current().getError;
}

inline PIWriteDescriptor HOSTCALL OpenWrite() {
    ++gFakeHost->openWriteCalls;
    return gFakeHost->openWriteYieldsToken
               ? reinterpret_cast<PIWriteDescriptor>(&gFakeHost->writeToken)
               : nullptr;
}

inline OSErr HOSTCALL CloseWrite(PIWriteDescriptor, PIDescriptorHandle* made) {
    ++gFakeHost->closeWriteCalls;
    *made = gFakeHost->WrittenDescriptor();
    return -1;  // a failing close is not reported by the module
}

inline OSErr HOSTCALL PutInteger(PIWriteDescriptor, FourCC key, int32_t value) {
    gFakeHost->puts.push_back(Put{key, value, false});
    return 0;
}

inline OSErr HOSTCALL PutBoolean(PIWriteDescriptor, FourCC key, Boolean value) {
    gFakeHost->puts.push_back(Put{key, value, true});
    return 0;
}

inline Host::Host() {
    readProcs = ReadDescriptorProcs();
    readProcs.readDescriptorProcsVersion = 0;
    readProcs.numReadDescriptorProcs = 18;
    readProcs.openReadDescriptorProc = OpenRead;
    readProcs.closeReadDescriptorProc = CloseRead;
    readProcs.getKeyProc = GetKey;
    readProcs.getIntegerProc = GetInteger;
    readProcs.getBooleanProc = GetBoolean;
    FillUnusedReadRoutines(&readProcs);

    writeProcs = WriteDescriptorProcs();
    writeProcs.writeDescriptorProcsVersion = 0;
    writeProcs.numWriteDescriptorProcs = 16;
    writeProcs.openWriteDescriptorProc = OpenWrite;
    writeProcs.closeWriteDescriptorProc = CloseWrite;
    writeProcs.putIntegerProc = PutInteger;
    writeProcs.putBooleanProc = PutBoolean;

    handleProcs = CountedHandleSuite();

    descriptorParameters = PIDescriptorParameters();
    descriptorParameters.descriptorParametersVersion = 0;
    descriptorParameters.playInfo = plugInDialogDontDisplay;
    descriptorParameters.recordInfo = plugInDialogRequired;
    descriptorParameters.descriptor = HostDescriptor();
    descriptorParameters.writeDescriptorProcs = &writeProcs;
    descriptorParameters.readDescriptorProcs = &readProcs;

    record = FilterRecord();
    record.parameters = reinterpret_cast<Handle>(&paramsBlock);
    record.handleProcs = &handleProcs;
    record.descriptorParameters = &descriptorParameters;

    params = ToneParams{10, 2, -30, 40, 0};
    globals = FilterGlobals();
    globals.result = &result;
    globals.filterRecord = &record;
    globals.showDialog = 1;
}

}  // namespace fake

#endif
