// The descriptor text and --set: what is read is written back as text that reads
// back the same.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "descriptor_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<DescriptorEntry> entries;
    std::string error;
    if (ParseDescriptorText(text, &entries, &error)) {
        const std::string written = FormatDescriptorText(entries);
        std::vector<DescriptorEntry> back;
        if (!ParseDescriptorText(written, &back, &error)) abort();
        if (FormatDescriptorText(back) != written) abort();
        FormatDescriptorInline(entries);
    } else if (error.empty()) {
        abort();
    }
    DescriptorEntry entry;
    if (!ParseSetting(text, &entry, &error) && error.empty()) abort();
    return 0;
}
