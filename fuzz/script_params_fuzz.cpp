// The scripting exchange against a host whose descriptor suite serves a fuzzed
// sequence of keys, types, values and error codes, with routines and counts present
// or missing. A model of what the module must make of it is kept beside: each
// parameter ends as the low 16 bits of the last value delivered for its key, the
// close's error reaches the result unless it is "missing parameter", and the write
// puts the five values in their order.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fuzz_input.h"
#include "handle_suite.h"
#include "host/filter_globals.h"
#include "params/script_params.h"
#include "params/tone_params.h"
#include "unused_read_routines.h"

namespace {

// One key as the host serves it. The error and the delivery are independent: a getter can hand
// over a value and still answer an error, or answer noErr and leave the caller's variable
// untouched.
struct Served {
    FourCC key;
    FourCC type;
    int32_t value;
    OSErr error;
    bool delivers;
};

// One value the module wrote. Booleans are widened to int32_t so that both kinds of put share one
// ordered list.
struct Put {
    FourCC key;
    int32_t value;
};

struct Host {
    std::vector<Served> served;
    // Index of the next key to serve, so the key being read is at next - 1.
    size_t next = 0;
    bool tokenOnOpen = true;
    OSErr closeError = noErr;
    bool writeToken = true;
    std::vector<Put> puts;
    int readOpens = 0;
    int readCloses = 0;
    int writeCloses = 0;
    // Its address stands for the read and the write descriptor; the value is not used.
    int token = 0;
    void* descriptorBlock[4] = {nullptr, nullptr, nullptr, nullptr};  // a host handle
    // Kept apart from descriptorBlock so that the last checks can tell a newly written descriptor
    // from the one the host passed in.
    void* writtenBlock[4] = {nullptr, nullptr, nullptr, nullptr};
};
Host* gHost = nullptr;

void Fail() { abort(); }

// The closing 0 is not served as it stands: when it is picked, four bytes of fuzz input become the
// key. kTypes works the same way.
const FourCC kKeys[] = {keyCoarseness,
                        keyScale,
                        keyXOffset,
                        keyYOffset,
                        keyAntialias,
                        MakeFourCC('S', 'c', 'l', 'x'),
                        0};
const FourCC kTypes[] = {typeInteger, typeBoolean, MakeFourCC('d', 'o', 'u', 'b'), 0};

PIReadDescriptor HOSTCALL OpenRead(PIDescriptorHandle, FourCC* keys) {
    ++gHost->readOpens;
    for (int i = 0; i < 6; ++i)
        if (!keys || (keys[i] == 0) != (i == 5)) Fail();  // five keys, then the end
    return gHost->tokenOnOpen ? reinterpret_cast<PIReadDescriptor>(&gHost->token) : nullptr;
}

OSErr HOSTCALL CloseRead(PIReadDescriptor token) {
    if (token != reinterpret_cast<PIReadDescriptor>(&gHost->token)) Fail();
    ++gHost->readCloses;
    return gHost->closeError;
}

Boolean HOSTCALL GetKey(PIReadDescriptor, FourCC* key, FourCC* type, int32_t* flags) {
    if (gHost->next >= gHost->served.size()) return false;
    *key = gHost->served[gHost->next].key;
    *type = gHost->served[gHost->next].type;
    *flags = 0;
    // Advances past the key just handed out, which makes it the one Current() returns. Once the
    // list is exhausted next stays put, so a late get would see the last key again.
    ++gHost->next;
    return true;
}

const Served& Current() {
    if (gHost->next == 0) Fail();  // a get before any key
    return gHost->served[gHost->next - 1];
}

OSErr HOSTCALL GetInteger(PIReadDescriptor, int32_t* value) {
    if (Current().delivers) *value = Current().value;
    return Current().error;
}

OSErr HOSTCALL GetBoolean(PIReadDescriptor, Boolean* value) {
    if (Current().delivers) *value = Boolean(Current().value);
    return Current().error;
}

PIWriteDescriptor HOSTCALL OpenWrite() {
    return gHost->writeToken ? reinterpret_cast<PIWriteDescriptor>(&gHost->token) : nullptr;
}

// Answers an error although it hands over a descriptor. The final checks still expect that
// descriptor and the changed recordInfo, so the module must store both whatever the close answers.
OSErr HOSTCALL CloseWrite(PIWriteDescriptor, PIDescriptorHandle* made) {
    ++gHost->writeCloses;
    *made = reinterpret_cast<PIDescriptorHandle>(gHost->writtenBlock);
    return -1;
}

OSErr HOSTCALL PutInteger(PIWriteDescriptor, FourCC key, int32_t value) {
    gHost->puts.push_back({key, value});
    return noErr;
}

OSErr HOSTCALL PutBoolean(PIWriteDescriptor, FourCC key, Boolean value) {
    gHost->puts.push_back({key, int32_t(value)});
    return noErr;
}

// Maps a key to the field that takes the low 16 bits of its value. keyAntialias gives null like an
// unknown key, because it narrows through Boolean and the caller models it separately.
int16_t* FieldOf(ToneParams* p, FourCC key) {
    switch (key) {
    case keyCoarseness:
        return &p->coarseness;
    case keyScale:
        return &p->scale;
    case keyXOffset:
        return &p->xOffset;
    case keyYOffset:
        return &p->yOffset;
    default:
        return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    Host host;
    gHost = &host;
    const uint8_t shape = in.Byte();
    host.tokenOnOpen = (shape & 1) == 0;
    host.writeToken = (shape & 2) == 0;
    const bool withBlock = (shape & 4) == 0;
    const bool handleSuite = (shape & 8) == 0;
    const int16_t playInfo = int16_t(in.Byte() % 4);
    const uint8_t missing = in.Byte();  // which parts of the suite a host lacks
    host.closeError = in.Byte() % 4 == 0 ? in.I16() : noErr;
    const int count = in.Byte() % 12;
    for (int i = 0; i < count; ++i) {
        Served s;
        const uint8_t pick = in.Byte();
        // One byte picks key, type, error and delivery. For example 0x88 is 136: 136 % 7 = 3 gives
        // keyYOffset, (136 >> 3) % 4 = 1 gives typeBoolean, bit 7 draws an error and the clear bit
        // 6 delivers the value. Types that don't fit the key are thus served too.
        s.key = kKeys[pick % 7] != 0 ? kKeys[pick % 7] : in.U32();
        s.type = kTypes[(pick >> 3) % 4] != 0 ? kTypes[(pick >> 3) % 4] : in.U32();
        s.value = in.I32();
        s.error = (pick & 0x80) ? in.I16() : noErr;
        s.delivers = (pick & 0x40) == 0;
        host.served.push_back(s);
    }

    ReadDescriptorProcs read = ReadDescriptorProcs();
    read.readDescriptorProcsVersion = (missing & 1) ? 1 : 0;
    read.numReadDescriptorProcs = (missing & 2) ? int16_t(kReadDescriptorProcCount - 1)
                                                : int16_t(kReadDescriptorProcCount);
    read.openReadDescriptorProc = OpenRead;
    read.closeReadDescriptorProc = CloseRead;
    read.getKeyProc = GetKey;
    read.getIntegerProc = GetInteger;
    read.getBooleanProc = (missing & 4) ? nullptr : GetBoolean;
    FillUnusedReadRoutines(&read);
    WriteDescriptorProcs write = WriteDescriptorProcs();
    write.writeDescriptorProcsVersion = 0;
    write.numWriteDescriptorProcs = (missing & 8) ? int16_t(kWriteDescriptorProcCount - 1)
                                                  : int16_t(kWriteDescriptorProcCount);
    write.openWriteDescriptorProc = OpenWrite;
    write.closeWriteDescriptorProc = CloseWrite;
    write.putIntegerProc = (missing & 16) ? nullptr : PutInteger;
    write.putBooleanProc = PutBoolean;
    HandleProcs handles = *HostHandleProcs(1);
    PIDescriptorParameters parameters = PIDescriptorParameters();
    parameters.descriptorParametersVersion = (missing & 32) ? 1 : 0;
    parameters.playInfo = playInfo;
    // Starts at a value other than the plugInDialogOptional expected at the end, so the final
    // check proves that the write changed it.
    parameters.recordInfo = plugInDialogRequired;
    parameters.descriptor = (missing & 64)
                                ? nullptr
                                : reinterpret_cast<PIDescriptorHandle>(host.descriptorBlock);
    parameters.readDescriptorProcs = &read;
    parameters.writeDescriptorProcs = &write;

    // Braced initialisers are evaluated left to right, so the five draws fill the fields in a
    // fixed order and an input replays identically.
    ToneParams params = {in.I16(), in.I16(), in.I16(), in.I16(), in.I16()};
    ToneParams* paramsAddress = &params;
    FilterRecord record = FilterRecord();
    record.parameters = withBlock ? reinterpret_cast<Handle>(&paramsAddress) : nullptr;
    record.handleProcs = handleSuite ? &handles : nullptr;
    record.descriptorParameters = (missing & 128) ? nullptr : &parameters;
    int16_t result = noErr;
    FilterGlobals globals = FilterGlobals();
    globals.result = &result;
    globals.filterRecord = &record;
    // Neither 0 nor 1, the two values a read may leave, so an untouched field can be recognised.
    globals.showDialog = 7;

    // Without a host handle suite the module would free the descriptor as its own
    // handle; only a host with the suite is served a descriptor of its own here.
    if (!handleSuite) parameters.descriptor = nullptr;

    // The module's own verdict on the suite is taken before the read, which is then held to it: an
    // unusable suite must not be opened, and showDialog, result and the parameters must stay as
    // they were.
    const bool usable = DescriptorSuiteUsable(record.descriptorParameters) != 0;
    ToneParams expected = params;
    const OSErr closeError = ReadScriptParameters(&globals);
    if (!usable) {
        if (host.readOpens != 0 || globals.showDialog != 7 || result != noErr) Fail();
        if (memcmp(&params, &expected, sizeof params) != 0) Fail();
        return 0;
    }
    if (host.readOpens != 1) Fail();
    if (globals.showDialog != (playInfo == plugInDialogDisplay ? 1 : 0)) Fail();
    // An opened descriptor must be closed exactly once, its close error returned unchanged, and
    // the host's descriptor cleared from the parameters.
    if (host.tokenOnOpen) {
        if (host.readCloses != 1 || closeError != host.closeError) Fail();
        if (parameters.descriptor != nullptr) Fail();
        const bool reported = host.closeError != noErr && host.closeError != errMissingParameter;
        if (result != (reported ? host.closeError : noErr)) Fail();
        // Replays the served keys in order, so a repeated key ends with its last delivered value.
        // Types and getter errors are ignored, and since the whole list is walked, the module must
        // go on reading after an error.
        for (const Served& s : host.served) {
            if (int16_t* field = FieldOf(&expected, s.key)) {
                // Keeps the low 16 bits without clamping: 0x00018000 becomes 0x8000, which is
                // -32768.
                if (s.delivers) *field = int16_t(uint16_t(uint32_t(s.value) & 0xFFFF));
            } else if (s.key == keyAntialias && s.delivers) {
                expected.antialias = int16_t(Boolean(s.value));
            } else if (s.key == keyAntialias) {
                // A served key without a value still narrows the field to its low byte, so 256
                // becomes 0. If the key is not served at all, the field keeps its 16 bits.
                expected.antialias = int16_t(Boolean(expected.antialias & 0xFF));
            }
        }
    } else if (host.readCloses != 0 || result != noErr) {
        Fail();
    }
    // When the open gave no token, expected still equals the starting values, so this also checks
    // that the parameters were left alone.
    if (withBlock && memcmp(&params, &expected, sizeof params) != 0) Fail();

    WriteScriptParameters(&globals);
    const bool writes = withBlock && host.writeToken && write.putIntegerProc;
    // PutBoolean is present even when putIntegerProc is null, so an empty list also shows that
    // antialias was not written on its own.
    if (!writes) {
        if (!host.puts.empty()) Fail();
        return 0;
    }
    // Built from the parameters as the read left them. The integers are sign-extended, so -1 must
    // arrive as -1 and not 65535, while antialias goes out as its low byte.
    const Put want[] = {{keyCoarseness, params.coarseness},
                        {keyScale, params.scale},
                        {keyXOffset, params.xOffset},
                        {keyYOffset, params.yOffset},
                        {keyAntialias, int32_t(Boolean(params.antialias & 0xFF))}};
    if (host.puts.size() != 5 || host.writeCloses != 1) Fail();
    for (int i = 0; i < 5; ++i)
        if (host.puts[size_t(i)].key != want[i].key ||
            host.puts[size_t(i)].value != want[i].value)
            Fail();
    if (parameters.descriptor != reinterpret_cast<PIDescriptorHandle>(host.writtenBlock)) Fail();
    if (parameters.recordInfo != plugInDialogOptional) Fail();
    return 0;
}
