// Allocation failure as a result, not an exception. The host's containers throw when
// memory runs short; inside a plug-in's callback that exception would have to unwind
// through the plug-in's own frames, so every allocation that can fail for want of
// memory goes through here (or the callback catches at its boundary) and reports it.
#ifndef KESTRANE_FORMATS_NO_THROW_H
#define KESTRANE_FORMATS_NO_THROW_H

#include <stddef.h>

#include <new>
#include <stdexcept>
#include <vector>

// Sets *values to count copies of value; false (and *values empty) when it cannot.
template <typename T>
bool TryAssign(std::vector<T>* values, size_t count, const T& value) {
    try {
        values->assign(count, value);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::vector<T>().swap(*values);
    return false;
}

// Runs body(), a callback's work; an allocation that fails inside it gives failed.
template <typename Result, typename Body>
Result CatchingMemoryFull(Result failed, Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return failed;
}

#endif
