// The module's PluginMain driven natively as filterhost drives the loaded plug-in:
// the record filled for a picture, the real handle and descriptor suites, advanceState
// serving the requests, Prepare, Start, Continue until done, Finish.
#include <gtest/gtest.h>

#include <vector>

#include "entry/plugin_main.h"
#include "handle_suite.h"
#include "host/handles.h"
#include "memory/block_heap.h"
#include "run_sequence.h"

namespace {

HostImage ScatteredRgb(int width, int height) {
    HostImage image;
    image.width = width;
    image.height = height;
    image.colourPlanes = 3;
    image.pixels.resize(size_t(image.RowBytes()) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint8_t((i * 97 + i / 7) % 256);
    return image;
}

std::vector<DescriptorEntry> Settings(const char* const* settings, size_t count) {
    std::vector<DescriptorEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        DescriptorEntry entry;
        std::string error;
        EXPECT_TRUE(ParseSetting(settings[i], &entry, &error)) << error;
        SetDescriptorEntry(&entries, entry);
    }
    return entries;
}

// What the module keeps between runs, its parameter handle and its globals in the data
// slot, are its own blocks; given back as it is unloaded.
void ReleaseKept(PluginKeep* keep) {
    DisposeOwnHandle(keep->parameters);
    ReleaseBlock(reinterpret_cast<void*>(keep->data));
}

TEST(PluginRun, ASilentRunWithADescriptorFiltersAndRecordsItsParameters) {
    const HostImage picture = ScatteredRgb(24, 16);
    const char* const given[] = {"coarseness=40", "scale=2", "xOffset=3", "yOffset=-5",
                                 "antialias=true"};
    const std::vector<DescriptorEntry> descriptor = Settings(given, 5);
    HostOptions options;
    options.quiet = true;
    const int liveBefore = LiveHostHandles();
    HostSession session;
    PluginKeep keep;

    const RunOutcome outcome = RunFilter(PluginMain, options, picture, HostImage(), descriptor,
                                         nullptr, &session, &keep);

    EXPECT_EQ(outcome.result, noErr) << outcome.failedSelector;
    EXPECT_EQ(outcome.failedSelector, "");
    EXPECT_EQ(session.selectors,
              (std::vector<int>{filterSelectorPrepare, filterSelectorStart,
                                filterSelectorContinue, filterSelectorFinish}));
    ASSERT_EQ(session.result.pixels.size(), picture.pixels.size());
    size_t changed = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        changed += session.result.pixels[i] != picture.pixels[i];
    EXPECT_GT(changed, picture.pixels.size() / 4) << "the picture came back almost unchanged";
    EXPECT_GT(session.progressCalls, 0);
    // What the plug-in wrote back for the replay is what it was given.
    ASSERT_TRUE(outcome.haveRecorded);
    std::vector<DescriptorEntry> recorded = outcome.recorded;
    for (const DescriptorEntry& entry : descriptor) {
        SCOPED_TRACE(FourCCText(entry.key));
        bool found = false;
        for (const DescriptorEntry& written : recorded) {
            if (written.key != entry.key) continue;
            found = true;
            EXPECT_EQ(written.type, entry.type);
            EXPECT_EQ(written.value, entry.value);
        }
        EXPECT_TRUE(found);
    }
    // The descriptors went back; the parameter handle is the module's own kind.
    EXPECT_EQ(LiveHostHandles(), liveBefore);
    ReleaseKept(&keep);
}

// Run again from what the first run kept (no descriptor), as an editor repeats the last
// filter: the same bytes.
TEST(PluginRun, ARepeatedRunFromTheKeptParametersGivesTheSameBytes) {
    const HostImage picture = ScatteredRgb(20, 12);
    const char* const given[] = {"coarseness=-20", "scale=3"};
    HostOptions options;
    options.quiet = true;
    options.runs = 2;
    HostSession session;
    PluginKeep keep;
    RunOutcome outcome = RunFilter(PluginMain, options, picture, HostImage(), Settings(given, 2),
                                   nullptr, &session, &keep);
    ASSERT_EQ(outcome.result, noErr) << outcome.failedSelector;
    EXPECT_EQ(outcome.runsDone, 2);
    const std::vector<uint8_t> twice = session.result.pixels;

    options.runs = 1;
    HostSession once;
    PluginKeep fresh;
    outcome = RunFilter(PluginMain, options, picture, HostImage(), Settings(given, 2), nullptr,
                        &once, &fresh);
    ASSERT_EQ(outcome.result, noErr) << outcome.failedSelector;
    EXPECT_EQ(once.result.pixels, twice);
    EXPECT_NE(once.result.pixels, picture.pixels);
    ReleaseKept(&keep);
    ReleaseKept(&fresh);
}

}  // namespace
