// Command line parsing.
#include "host_options.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "document_modes.h"
#include "kestrane_version.h"
#include "picture_format.h"

void PrintHostUsage() {
    fputs(
        "usage: filterhost.exe [options] PLUGIN.8bf INPUT OUTPUT\n"
        "       filterhost.exe [options] PLUGIN.8bf INPUT... --out-dir DIR\n"
        "       filterhost.exe --about PLUGIN.8bf\n"
        "       filterhost.exe --info PLUGIN.8bf\n"
        "\n"
        "Runs a Photoshop-compatible filter plug-in on a picture and writes the result in\n"
        "the same layout. It reads PNG (8 or 16 bits; grey or RGB, with or without alpha),\n"
        "TIFF (8 or 16 bits; grey, RGB or CMYK, with or without alpha; any compression)\n"
        "and JPEG (grey, RGB or CMYK); the output's format follows its extension (.png,\n"
        ".tif, .tiff, .jpg, .jpeg). The colour profile, resolution and texts go along.\n"
        "A CMYK picture is a CMYK document for the plug-in.\n"
        "Pictures past 30000 pixels a side (as large as memory allows) go to plug-ins whose\n"
        "property list gives their largest size ('ms32'), through the record's 32-bit\n"
        "coordinates.\n"
        "\n"
        "options:\n"
        "  --dialog              send Parameters and let the plug-in show its dialog\n"
        "                        (play mode 1); without it the run is a silent replay\n"
        "  --set KEY=VALUE       a descriptor value for the replay (repeatable): coarseness,\n"
        "                        scale, xOffset, yOffset (integers), antialias (true/false or "
        "1/0),\n"
        "                        or any four-character key, e.g. --set Coar=12\n"
        "  --replay FILE         read the descriptor from FILE (lines \"Coar long 12\",\n"
        "                        \"Anti bool true\"); --set values override it\n"
        "  --record FILE         write the descriptor the plug-in returns to FILE\n"
        "  --out-dir DIR         filter every INPUT with the same parameters into\n"
        "                        DIR\\NAME.EXT (the input's name, in the format its\n"
        "                        content shows), loading the plug-in once; with --dialog\n"
        "                        the dialog shows for the first image only and its\n"
        "                        parameters serve them all\n"
        "  --force               let --out-dir replace outputs that exist\n"
        "  --out-format EXT      with --out-dir, write every output as EXT (png, tif, jpg)\n"
        "                        instead of in its input's format\n"
        "  --jpeg-quality N      quality of JPEG outputs, 1 to 100 (default 95)\n"
        "  --rect T,L,B,R        filter rectangle (default: the whole image)\n"
        "  --mask MASK.png       8-bit grey selection mask, same size as the image\n"
        "  --abort-after N       answer the Nth abort poll with stop\n"
        "  --old-host            run as a host without the record's fields after 'depth'\n"
        "                        (no big documents: 16-bit coordinates, pictures of at\n"
        "                        most 30000 pixels a side, a record of 452 / 552 bytes)\n"
        "  --quiet               no progress bar\n"
        "  --help                this text\n"
        "  --version             the release this host belongs to\n"
        "\n"
        "testing:\n"
        "  --play-info N         force the descriptor play mode to N\n"
        "  --no-advance-state    offer no advanceState callback\n"
        "  --fail-advance-state  answer every advanceState call with -108 (out of memory)\n"
        "  --no-descriptors      offer no descriptor suites\n"
        "  --no-handle-suite     offer no handle suite\n"
        "  --handle-suite-version N  announce the handle suite with version N\n"
        "  --runs N              run the filter N times in one process; the parameter\n"
        "                        handle and the plug-in's data slot are kept between runs,\n"
        "                        and only the first run gets the --set/--replay values\n"
        "                        (later runs repeat the last filter, as editors do)\n"
        "  --record-info N       recordInfo as the host sets it before each run\n"
        "  --scale-down F        render every run at 1/F of the size (F 1, 2 or 4), as\n"
        "                        After Effects does at half or quarter resolution\n"
        "  --run-scales F1,F2..  reduction factor of each run in turn (last one repeats)\n"
        "  --as-multichannel     present the picture's channels as a Multichannel document\n"
        "  --as-duotone          present a grey picture as a Duotone document\n"
        "  --zero-column-strides leave inColumnBytes and outColumnBytes 0, as a host that\n"
        "                        zeroes its record and never sets them does\n"
        "  --like-gimp-bridge FILE  keep the plug-in's data slot (as a 32-bit integer) and\n"
        "                        the bytes of its parameter handle in FILE, as GIMP's\n"
        "                        bridge does between runs: a run finding FILE hands them\n"
        "                        back (the parameters in a moveable global block made\n"
        "                        from the bytes), and every successful run saves them\n"
        "  --bridge-reads-master-pointer N  with --like-gimp-bridge, keep N bytes of a\n"
        "                        handle not the host's read as a classic handle (a pointer\n"
        "                        to its data's address) in place of GlobalSize/GlobalLock\n"
        "  --alpha-behind-planes leave the transparency plane out of 'planes' (it is\n"
        "                        still delivered behind the colour planes on request)\n"
        "  --report FILE         write a machine-readable summary of the run (of a\n"
        "                        batch: its images, its memory budget and peak)\n"
        "  --close-alerts        close message boxes and dialogs of this process as they\n"
        "                        appear (the filter's own dialog too) and report their text\n"
        "  --confirm-dialog MS   press OK in each dialog once it has been up MS ms\n"
        "                        and has drawn its preview\n"
        "\n"
        "16-bit samples are scaled to the plug-in range 0..32768 on the way in and back\n"
        "to 0..65535 on the way out, rounding to nearest.\n",
        stdout);
}

namespace {

// The options that take one whole number into a field, each with the range it accepts.
struct CountOption {
    const char* name;
    int HostOptions::*field;
    int minimum;
    int maximum;
};

const int kMaximumCount = 1000000;

const CountOption kCountOptions[] = {
    {"--abort-after", &HostOptions::abortAfter, 1, kMaximumCount},
    {"--play-info", &HostOptions::playInfo, 0, kMaximumCount},
    {"--record-info", &HostOptions::recordInfo, 0, kMaximumCount},
    {"--confirm-dialog", &HostOptions::confirmDialogMs, 0, kMaximumCount},
    {"--runs", &HostOptions::runs, 1, kMaximumCount},
    {"--handle-suite-version", &HostOptions::handleSuiteVersion, 0, kMaximumCount},
    {"--jpeg-quality", &HostOptions::jpegQuality, 1, 100},
    {"--bridge-reads-master-pointer", &HostOptions::bridgeMasterPointerBytes, 1, 65536},
};

}  // namespace

static const CountOption* FindCountOption(const std::string& name) {
    for (const CountOption& option : kCountOptions)
        if (name == option.name) return &option;
    return nullptr;
}

static bool ParseCount(const char* text, int minimum, int maximum, int* value) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < minimum || v > maximum) return false;
    *value = int(v);
    return true;
}

static bool BadValue(const std::string& option, const char* text, std::string* error) {
    *error = "bad value \"" + std::string(text) + "\" for " + option;
    return false;
}

static bool BadCount(const CountOption& option, const char* text, std::string* error) {
    *error = "bad value \"" + std::string(text) + "\" for " + option.name + " (" +
             std::to_string(option.minimum) + " to " + std::to_string(option.maximum) + ")";
    return false;
}

// Whole numbers of 32 bits: a selection of a big document reaches past 16.
static bool ParseIntegerList(const char* text, std::vector<int>* values) {
    values->clear();
    const char* p = text;
    while (true) {
        char* end = nullptr;
        const long long v = strtoll(p, &end, 10);
        if (end == p || v < INT32_MIN || v > INT32_MAX) return false;
        values->push_back(int(v));
        if (*end == '\0') return true;
        if (*end != ',') return false;
        p = end + 1;
    }
}

static bool ParseRect(const char* text, HostOptions* options) {
    std::vector<int> values;
    if (!ParseIntegerList(text, &values) || values.size() != 4) return false;
    for (int i = 0; i < 4; ++i) options->rect[i] = values[size_t(i)];
    options->haveRect = true;
    return options->rect[0] >= 0 && options->rect[1] >= 0 &&
           options->rect[2] >= options->rect[0] && options->rect[3] >= options->rect[1];
}

static bool ValidScale(int f) { return f == 1 || f == 2 || f == 4; }

int RunScale(const HostOptions& options, int index) {
    if (options.runScales.empty()) return 1;
    if (size_t(index) < options.runScales.size()) return options.runScales[size_t(index)];
    return options.runScales.back();
}

// The options that serve one run of one image and have no meaning for a batch.
static const char* SingleImageOptionGiven(const HostOptions& options) {
    if (!options.recordPath.empty()) return "--record";
    if (options.runs != 1) return "--runs";
    if (!options.runScales.empty()) return "--scale-down or --run-scales";
    if (!options.bridgePath.empty()) return "--like-gimp-bridge";
    return nullptr;
}

void PrintHostVersion() { printf("filterhost %s\n", KESTRANE_VERSION_TEXT); }

static bool TakeBatchFiles(const std::vector<std::string>& positional, HostOptions* options,
                           std::string* error) {
    if (positional.size() < 2) {
        *error = "expected PLUGIN.8bf and at least one INPUT before --out-dir (see --help)";
        return false;
    }
    if (const char* option = SingleImageOptionGiven(*options)) {
        *error = std::string(option) + " serves a single image and does not go with --out-dir";
        return false;
    }
    options->pluginPath = positional[0];
    options->inputPaths.assign(positional.begin() + 1, positional.end());
    return true;
}

bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() -> const char* { return argv[++i]; };
        auto needValue = [&]() {
            if (!hasValue) *error = arg + " needs a value";
            return hasValue;
        };
        if (arg == "--help" || arg == "-h") {
            options->action = actionHelp;
            return true;
        } else if (arg == "--version") {
            options->action = actionVersion;
            return true;
        } else if (arg == "--about") {
            options->action = actionAbout;
        } else if (arg == "--info") {
            options->action = actionInfo;
        } else if (arg == "--dialog") {
            options->dialog = true;
        } else if (arg == "--quiet") {
            options->quiet = true;
        } else if (arg == "--no-advance-state") {
            options->noAdvanceState = true;
        } else if (arg == "--fail-advance-state") {
            options->failAdvanceState = true;
        } else if (arg == "--no-descriptors") {
            options->noDescriptors = true;
        } else if (arg == "--no-handle-suite") {
            options->handleSuiteVersion = 0;
        } else if (arg == "--close-alerts") {
            options->closeAlerts = true;
        } else if (arg == "--force") {
            options->force = true;
        } else if (arg == "--as-multichannel") {
            options->presentation = presentAsMultichannel;
        } else if (arg == "--as-duotone") {
            options->presentation = presentAsDuotone;
        } else if (arg == "--out-format") {
            if (!needValue()) return false;
            const char* text = value();
            const std::string extension = std::string(text[0] == '.' ? "" : ".") + text;
            if (FormatOfExtension("x" + extension) == formatUnknown) {
                *error = "bad value \"" + std::string(text) +
                         "\" for --out-format (png, tif, tiff, jpg or jpeg)";
                return false;
            }
            // Written in small letters, as a batch writes the extensions it keeps.
            options->outFormat = extension;
            for (char& c : options->outFormat)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        } else if (arg == "--alpha-behind-planes") {
            options->alphaInPlanes = false;
        } else if (arg == "--old-host") {
            options->oldHost = true;
        } else if (arg == "--zero-column-strides") {
            options->zeroColumnStrides = true;
        } else if (arg == "--set") {
            if (!needValue()) return false;
            DescriptorEntry entry;
            if (!ParseSetting(value(), &entry, error)) return false;
            SetDescriptorEntry(&options->sets, entry);
        } else if (arg == "--replay" || arg == "--record" || arg == "--mask" ||
                   arg == "--report" || arg == "--out-dir" || arg == "--like-gimp-bridge") {
            if (!needValue()) return false;
            std::string* target = arg == "--replay"    ? &options->replayPath
                                  : arg == "--record"  ? &options->recordPath
                                  : arg == "--mask"    ? &options->maskPath
                                  : arg == "--report"  ? &options->reportPath
                                  : arg == "--out-dir" ? &options->outDir
                                                       : &options->bridgePath;
            *target = value();
        } else if (arg == "--rect") {
            if (!needValue()) return false;
            const char* text = value();
            if (!ParseRect(text, options)) {
                *error = std::string("bad --rect \"") + text +
                         "\": expected TOP,LEFT,BOTTOM,RIGHT with 0 <= TOP <= BOTTOM and "
                         "0 <= LEFT <= RIGHT";
                return false;
            }
            // As an editor refuses a filter on an empty selection.
            if (options->rect[0] == options->rect[2] || options->rect[1] == options->rect[3]) {
                *error = std::string("--rect ") + text +
                         " selects no pixel: the selected area is empty, and a host runs no "
                         "filter on an empty selection";
                return false;
            }
        } else if (const CountOption* count = FindCountOption(arg)) {
            if (!needValue()) return false;
            const char* text = value();
            if (!ParseCount(text, count->minimum, count->maximum, &(options->*count->field)))
                return BadCount(*count, text, error);
        } else if (arg == "--scale-down") {  // one factor for every run, not a field
            if (!needValue()) return false;
            const char* text = value();
            int f = 0;
            if (!ParseCount(text, 1, 4, &f) || !ValidScale(f)) return BadValue(arg, text, error);
            options->runScales.assign(1, f);
        } else if (arg == "--run-scales") {
            if (!needValue()) return false;
            const char* text = value();
            bool good = ParseIntegerList(text, &options->runScales);
            for (int f : options->runScales) good = good && ValidScale(f);
            if (!good) {
                *error = "bad value \"" + std::string(text) +
                         "\" for --run-scales (1, 2 or 4 each)";
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option " + arg + " (see --help)";
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (options->action == actionRun && !options->outDir.empty())
        return TakeBatchFiles(positional, options, error);
    const size_t wanted = options->action == actionRun ? 3 : 1;
    if (positional.size() != wanted) {
        *error = options->action == actionRun ? "expected PLUGIN.8bf INPUT OUTPUT (see --help)"
                                              : "expected one PLUGIN.8bf (see --help)";
        return false;
    }
    options->pluginPath = positional[0];
    if (wanted == 3) {
        options->inputPath = positional[1];
        options->outputPath = positional[2];
    }
    return true;
}
