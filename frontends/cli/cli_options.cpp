// kestrane's arguments are sorted into its own (--help, --version), the host options it
// refuses, and the rest, which go to filterhost's parser behind a stand-in for the
// plug-in's path that filterhost's command line has and kestrane's has not.
#include "cli_options.h"

#include <stdio.h>

#include <vector>

#ifndef KESTRANE_VERSION
#error "KESTRANE_VERSION is the project's version, defined by the build"
#endif

namespace {

// The options shared with filterhost that take a value.
const char* const kValueOptions[] = {"--set",  "--replay",  "--record",     "--mask",
                                     "--rect", "--out-dir", "--out-format", "--jpeg-quality"};
// Those without one.
const char* const kFlagOptions[] = {"--force", "--as-multichannel", "--as-duotone", "--quiet"};

// filterhost's options for a host of plug-ins: its dialogs, its record's kinds and
// the aids of its tests. kestrane runs the engine itself and has none of these.
const char* const kHostOptions[] = {"--about",
                                    "--info",
                                    "--abort-after",
                                    "--old-host",
                                    "--play-info",
                                    "--no-advance-state",
                                    "--fail-advance-state",
                                    "--no-descriptors",
                                    "--no-handle-suite",
                                    "--handle-suite-version",
                                    "--runs",
                                    "--record-info",
                                    "--scale-down",
                                    "--run-scales",
                                    "--zero-column-strides",
                                    "--like-gimp-bridge",
                                    "--bridge-reads-master-pointer",
                                    "--alpha-behind-planes",
                                    "--report",
                                    "--close-alerts",
                                    "--confirm-dialog"};

template <size_t N>
bool IsOneOf(const std::string& arg, const char* const (&names)[N]) {
    for (const char* name : names)
        if (arg == name) return true;
    return false;
}

bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// What a refused option is told.
std::string RefusalOf(const std::string& arg) {
    if (arg == "--dialog")
        return "--dialog: kestrane has no dialog; it filters with the values of --set and "
               "--replay (the plug-in's dialog shows in an editor or in filterhost.exe "
               "--dialog)";
    return arg +
           " is an option of filterhost.exe, a host of plug-ins; kestrane runs the "
           "filter itself and has no use for it (see --help)";
}

struct SortedArguments {
    std::vector<std::string> options;  // with their values, in the order given
    std::vector<std::string> files;
    bool help = false;
    bool version = false;
    bool batch = false;
};

bool SortArguments(int argc, char** argv, SortedArguments* sorted, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            sorted->help = true;
        } else if (arg == "--version") {
            sorted->version = true;
        } else if (arg == "--dialog" || IsOneOf(arg, kHostOptions)) {
            *error = RefusalOf(arg);
            return false;
        } else if (IsOneOf(arg, kValueOptions)) {
            sorted->batch = sorted->batch || arg == "--out-dir";
            sorted->options.push_back(arg);
            if (i + 1 < argc) sorted->options.push_back(argv[++i]);
        } else if (IsOneOf(arg, kFlagOptions)) {
            sorted->options.push_back(arg);
        } else if (LooksLikeOption(arg)) {
            *error = "unknown option " + arg + " (see --help)";
            return false;
        } else {
            sorted->files.push_back(arg);
        }
    }
    return true;
}

// filterhost's argument vector for kestrane's: its options, a stand-in for the
// plug-in, and the pictures, as many as filterhost's form needs at least, so that a
// wrong count is kestrane's to tell.
std::vector<std::string> FilterhostArguments(const SortedArguments& sorted) {
    std::vector<std::string> words = {"kestrane", "kestrane"};
    std::vector<std::string> files = sorted.files;
    const size_t wanted = sorted.batch ? (files.empty() ? 1 : files.size()) : 2;
    files.resize(wanted, "picture");
    words.insert(words.end(), files.begin(), files.end());
    // The options last, so that one missing its value at the end still misses it.
    words.insert(words.end(), sorted.options.begin(), sorted.options.end());
    return words;
}

bool FileCountFits(const SortedArguments& sorted, std::string* error) {
    if (sorted.batch && sorted.files.empty()) {
        *error = "expected at least one INPUT before --out-dir (see --help)";
        return false;
    }
    if (!sorted.batch && sorted.files.size() != 2) {
        *error = "expected INPUT OUTPUT, or INPUT... --out-dir DIR (see --help)";
        return false;
    }
    return true;
}

}  // namespace

bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error) {
    SortedArguments sorted;
    if (!SortArguments(argc, argv, &sorted, error)) return false;
    if (sorted.help || sorted.version) {
        options->action = sorted.help ? cliHelp : cliVersion;
        return true;
    }
    std::vector<std::string> words = FilterhostArguments(sorted);
    std::vector<char*> forwarded;
    for (std::string& word : words) forwarded.push_back(&word[0]);
    if (!ParseHostOptions(int(forwarded.size()), forwarded.data(), &options->run, error)) {
        *error = SpokenByKestrane(*error);
        return false;
    }
    options->run.programName = "kestrane";
    return FileCountFits(sorted, error);
}

std::string SpokenByKestrane(const std::string& message) {
    static const std::string kHost = "filterhost";
    std::string text = message;
    for (size_t at = text.find(kHost); at != std::string::npos; at = text.find(kHost, at + 8))
        text.replace(at, kHost.size(), "kestrane");
    return text;
}

void PrintCliVersion() { printf("kestrane %s\n", KESTRANE_VERSION); }

void PrintCliUsage() {
    fputs(
        "usage: kestrane [options] INPUT OUTPUT\n"
        "       kestrane [options] INPUT... --out-dir DIR\n"
        "\n"
        "Turns every colour plane of a picture into a noise halftone, as the Kestrane\n"
        "filter plug-in does, byte for byte. It reads PNG (8 or 16 bits; grey or RGB,\n"
        "with or without alpha), TIFF (8 or 16 bits; grey, RGB or CMYK, with or without\n"
        "alpha; any compression) and JPEG (grey, RGB or CMYK); the output's format\n"
        "follows its extension (.png, .tif, .tiff, .jpg, .jpeg) and keeps the picture's\n"
        "layout and depth. The colour profile, resolution and texts go along. Every ink\n"
        "plane of a CMYK picture becomes a halftone; transparency comes back unchanged.\n"
        "\n"
        "options:\n"
        "  --set KEY=VALUE       a parameter (repeatable): coarseness (-100 to 100),\n"
        "                        scale (1 to 10), xOffset, yOffset (-1000 to 1000),\n"
        "                        antialias (true/false or 1/0); e.g. --set scale=3\n"
        "  --replay FILE         read the parameters from FILE (lines \"Coar long 12\",\n"
        "                        \"Anti bool true\"); --set values override it\n"
        "  --record FILE         write the parameters the filter used to FILE\n"
        "  --out-dir DIR         filter every INPUT with the same parameters into\n"
        "                        DIR/NAME.EXT (the input's name and format)\n"
        "  --force               let --out-dir replace outputs that exist\n"
        "  --out-format EXT      with --out-dir, write every output as EXT (png, tif, jpg)\n"
        "                        instead of in its input's format\n"
        "  --jpeg-quality N      quality of JPEG outputs, 1 to 100 (default 95)\n"
        "  --rect T,L,B,R        filter rectangle (default: the whole picture); the\n"
        "                        pattern starts at its corner\n"
        "  --mask MASK.png       8-bit grey selection mask, same size as the picture\n"
        "  --as-multichannel     filter the picture's channels as a Multichannel document\n"
        "  --as-duotone          filter a grey picture as a Duotone document\n"
        "  --quiet               accepted for filterhost's command lines (kestrane shows\n"
        "                        no progress)\n"
        "  --version             the version\n"
        "  --help                this text\n"
        "\n"
        "Exit codes: 0 every output written; 1 an input, an option or a file could not be\n"
        "used; 2 the filter was interrupted (Ctrl-C) or ran out of memory. Each output\n"
        "is written whole or not at all.\n",
        stdout);
}
