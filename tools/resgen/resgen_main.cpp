// resgen DESCRIPTION PIPL_OUT AETE_OUT: writes the two binary resources.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "resource_description.h"

namespace {

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: resgen DESCRIPTION PIPL_OUT AETE_OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "resgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const GeneratedResources generated = GenerateResources(text.str());
    if (!generated.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], generated.error.c_str());
        return 1;
    }
    if (!WriteFile(argv[2], generated.pipl) || !WriteFile(argv[3], generated.aete)) {
        std::fprintf(stderr, "resgen: cannot write the output files\n");
        return 1;
    }
    return 0;
}
