// filterhost's command line: any words, split at NUL bytes, are parsed into options
// or refused with a reason.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "host_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"filterhost.exe"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    HostOptions options;
    std::string error;
    const bool parsed = ParseHostOptions(int(words.size()), argv.data(), &options, &error);
    if (!parsed && error.empty()) abort();
    if (parsed) {
        for (int i = 0; i < options.runs + 1 && i < 100; ++i) RunScale(options, i);
    }
    return 0;
}
