// Descriptor suites: version 0, 18 read and 16 write routines, all present. The
// routines for value types this host does not carry answer with a wrong-type error.
#include "descriptor_suite.h"

#include <string.h>

#include <new>

#include "handle_suite.h"
#include "no_throw.h"

namespace {

constexpr OSErr kWrongTypeErr = -1703;

struct ReadToken {
    std::vector<DescriptorEntry> entries;
    std::vector<uint32_t> wantedKeys;
    size_t next = 0;
    const DescriptorEntry* current = nullptr;
};

struct WriteToken {
    std::vector<DescriptorEntry> entries;
};

int gOpenTokens = 0;
int gWrittenDescriptors = 0;

// Null when memory runs short, as a host answers that cannot open the descriptor.
PIReadDescriptor HOSTCALL OpenRead(PIDescriptorHandle descriptor, FourCC* keyArray) {
    ReadToken* token = new (std::nothrow) ReadToken;
    if (!token) return nullptr;
    const bool filled = CatchingMemoryFull(false, [&] {
        token->entries = DescriptorHandleEntries(descriptor);
        for (FourCC* key = keyArray; key && *key != 0; ++key) token->wantedKeys.push_back(*key);
        return true;
    });
    if (!filled) {
        delete token;
        return nullptr;
    }
    ++gOpenTokens;
    return reinterpret_cast<PIReadDescriptor>(token);
}

bool HasKey(const std::vector<DescriptorEntry>& entries, uint32_t key) {
    for (const DescriptorEntry& e : entries)
        if (e.key == key) return true;
    return false;
}

OSErr HOSTCALL CloseRead(PIReadDescriptor t) {
    ReadToken* token = reinterpret_cast<ReadToken*>(t);
    if (!token) return filterBadParameters;
    OSErr error = noErr;
    for (uint32_t key : token->wantedKeys)
        if (!HasKey(token->entries, key)) error = errMissingParameter;
    delete token;
    --gOpenTokens;
    return error;
}

Boolean HOSTCALL GetKey(PIReadDescriptor t, FourCC* key, FourCC* type, int32_t* flags) {
    ReadToken* token = reinterpret_cast<ReadToken*>(t);
    if (!token || token->next >= token->entries.size()) return 0;
    token->current = &token->entries[token->next++];
    if (key) *key = token->current->key;
    if (type) *type = token->current->type;
    if (flags) *flags = 0;
    return 1;
}

OSErr HOSTCALL GetInteger(PIReadDescriptor t, int32_t* value) {
    ReadToken* token = reinterpret_cast<ReadToken*>(t);
    if (!token || !token->current || !value) return filterBadParameters;
    if (token->current->type != typeInteger) return kWrongTypeErr;
    *value = token->current->value;
    return noErr;
}

OSErr HOSTCALL GetBoolean(PIReadDescriptor t, Boolean* value) {
    ReadToken* token = reinterpret_cast<ReadToken*>(t);
    if (!token || !token->current || !value) return filterBadParameters;
    if (token->current->type != typeBoolean) return kWrongTypeErr;
    *value = token->current->value ? 1 : 0;
    return noErr;
}

// Any routine of a type not carried. The C calling convention lets the caller remove
// its own arguments, so one routine without parameters serves every signature.
OSErr HOSTCALL Unsupported() { return kWrongTypeErr; }

PIWriteDescriptor HOSTCALL OpenWrite() {
    WriteToken* token = new (std::nothrow) WriteToken;
    if (token) ++gOpenTokens;
    return reinterpret_cast<PIWriteDescriptor>(token);
}

OSErr HOSTCALL CloseWrite(PIWriteDescriptor t, PIDescriptorHandle* newDescriptor) {
    WriteToken* token = reinterpret_cast<WriteToken*>(t);
    if (!token) return filterBadParameters;
    if (newDescriptor) *newDescriptor = NewDescriptorHandle(token->entries);
    ++gWrittenDescriptors;
    delete token;
    --gOpenTokens;
    return noErr;
}

OSErr Put(PIWriteDescriptor t, FourCC key, FourCC type, int32_t value) {
    WriteToken* token = reinterpret_cast<WriteToken*>(t);
    if (!token) return filterBadParameters;
    DescriptorEntry entry;
    entry.key = key;
    entry.type = type;
    entry.value = value;
    return CatchingMemoryFull(OSErr(memFullErr), [&] {
        SetDescriptorEntry(&token->entries, entry);
        return OSErr(noErr);
    });
}

OSErr HOSTCALL PutInteger(PIWriteDescriptor t, FourCC key, int32_t value) {
    return Put(t, key, typeInteger, value);
}

OSErr HOSTCALL PutBoolean(PIWriteDescriptor t, FourCC key, Boolean value) {
    return Put(t, key, typeBoolean, value ? 1 : 0);
}

HostProcPtr AsHostProc(OSErr(HOSTCALL* routine)()) {
    return reinterpret_cast<HostProcPtr>(routine);
}

}  // namespace

PIDescriptorHandle NewDescriptorHandle(const std::vector<DescriptorEntry>& entries) {
    Handle h = NewHostHandle(int32_t(entries.size() * 12));
    uint8_t* data = HostHandleData(h);
    for (size_t i = 0; data && i < entries.size(); ++i) {
        const int32_t words[3] = {int32_t(entries[i].key), int32_t(entries[i].type),
                                  entries[i].value};
        memcpy(data + 12 * i, words, 12);
    }
    return h;
}

std::vector<DescriptorEntry> DescriptorHandleEntries(PIDescriptorHandle descriptor) {
    std::vector<DescriptorEntry> entries;
    const uint8_t* data = HostHandleData(descriptor);
    const int32_t size = HostHandleSize(descriptor);
    for (int32_t at = 0; data && at + 12 <= size; at += 12) {
        int32_t words[3];
        memcpy(words, data + at, 12);
        DescriptorEntry entry;
        entry.key = uint32_t(words[0]);
        entry.type = uint32_t(words[1]);
        entry.value = words[2];
        entries.push_back(entry);
    }
    return entries;
}

int OpenDescriptorTokens() { return gOpenTokens; }

int WrittenDescriptors() { return gWrittenDescriptors; }

ReadDescriptorProcs* HostReadDescriptorProcs() {
    static ReadDescriptorProcs procs;
    procs.readDescriptorProcsVersion = 0;
    procs.numReadDescriptorProcs = kReadDescriptorProcCount;
    procs.openReadDescriptorProc = OpenRead;
    procs.closeReadDescriptorProc = CloseRead;
    procs.getKeyProc = GetKey;
    procs.getIntegerProc = GetInteger;
    procs.getFloatProc = AsHostProc(Unsupported);
    procs.getUnitFloatProc = AsHostProc(Unsupported);
    procs.getBooleanProc = GetBoolean;
    HostProcPtr* rest[] = {
        &procs.getTextProc,        &procs.getAliasProc,           &procs.getEnumeratedProc,
        &procs.getClassProc,       &procs.getSimpleReferenceProc, &procs.getObjectProc,
        &procs.getCountProc,       &procs.getStringProc,          &procs.getPinnedIntegerProc,
        &procs.getPinnedFloatProc, &procs.getPinnedUnitFloatProc};
    for (HostProcPtr* p : rest) *p = AsHostProc(Unsupported);
    return &procs;
}

WriteDescriptorProcs* HostWriteDescriptorProcs() {
    static WriteDescriptorProcs procs;
    procs.writeDescriptorProcsVersion = 0;
    procs.numWriteDescriptorProcs = kWriteDescriptorProcCount;
    procs.openWriteDescriptorProc = OpenWrite;
    procs.closeWriteDescriptorProc = CloseWrite;
    procs.putIntegerProc = PutInteger;
    procs.putBooleanProc = PutBoolean;
    HostProcPtr* rest[] = {
        &procs.putFloatProc,           &procs.putUnitFloatProc,   &procs.putTextProc,
        &procs.putAliasProc,           &procs.putEnumeratedProc,  &procs.putClassProc,
        &procs.putSimpleReferenceProc, &procs.putObjectProc,      &procs.putCountProc,
        &procs.putStringProc,          &procs.putScopedClassProc, &procs.putScopedObjectProc};
    for (HostProcPtr* p : rest) *p = AsHostProc(Unsupported);
    return &procs;
}
