// resgen --width 32|64 DESCRIPTION PIPL_OUT AETE_OUT: writes the two binary resources
// of the 32-bit or of the 64-bit module.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "resource_description.h"

namespace {

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A path that cannot be opened puts the stream in a failed state, which the write does not
    // clear, so it gives false here.
    return bool(out);
}

bool ParseWidth(const std::string& text, ModuleWidth* width) {
    if (text == "32")
        *width = ModuleWidth::bits32;
    else if (text == "64")
        *width = ModuleWidth::bits64;
    else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ModuleWidth width = ModuleWidth::bits32;
    // The count is tested first, since the later conditions read argv[1] and argv[2].
    if (argc != 6 || std::string(argv[1]) != "--width" || !ParseWidth(argv[2], &width)) {
        std::fprintf(stderr, "usage: resgen --width 32|64 DESCRIPTION PIPL_OUT AETE_OUT\n");
        return 2;
    }
    const char* description = argv[3];
    std::ifstream in(description, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "resgen: cannot read %s\n", description);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const GeneratedResources generated = GenerateResources(text.str(), width);
    if (!generated.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", description, generated.error.c_str());
        return 1;
    }
    // Both resources are complete in memory before either file is opened, so a faulty description
    // leaves earlier outputs untouched. The second file is not opened when the first fails.
    if (!WriteFile(argv[4], generated.pipl) || !WriteFile(argv[5], generated.aete)) {
        std::fprintf(stderr, "resgen: cannot write the output files\n");
        return 1;
    }
    return 0;
}
