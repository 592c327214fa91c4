// The host's thread may run with a rounding mode of its own: every helper of a pass
// must compute under it too, or the rows a helper takes come out differently from the
// rows the calling thread takes. Built natively and into the Windows tests, where a
// new thread starts with the default mode rather than its creator's.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <string>
#include <vector>

#include "engine/tone_pass.h"
#include "test_picture.h"

namespace {

// Sets a rounding mode on this thread for the guard's life, also when an assertion
// ends the test early.
struct RoundingModeGuard {
    unsigned int saved;
    explicit RoundingModeGuard(unsigned int mode) : saved(_mm_getcsr()) {
        _mm_setcsr((saved & ~static_cast<unsigned int>(_MM_ROUND_MASK)) | mode);
    }
    ~RoundingModeGuard() { _mm_setcsr(saved); }
    RoundingModeGuard(const RoundingModeGuard&) = delete;
    RoundingModeGuard& operator=(const RoundingModeGuard&) = delete;
};

// 300 x 400 RGB, antialiased, with a fine field whose products round differently
// under each mode.
std::vector<uint8_t> RenderWithMembers(int32_t members) {
    TestPicture picture = MakeTestPicture({300, 400, 3, 1, 0});
    FillInput(&picture,
              [](int r, int c, int p) { return uint32_t((r * 7 + c * 3 + p * 85) & 255); });
    const ToneField field = {10.0 / 3.0 * 0.5 / 43.0, 7.0, -11.0, true};
    TonePassOptions options = DefaultTonePassOptions();
    options.members = PassMemberSettings{members, 0};
    const TonePassResult result = RunTonePass(WholeViewOf(&picture), field,
                                              ToneCheckPoint{nullptr, nullptr}, options);
    EXPECT_EQ(result, kTonePassFinished);
    return picture.output;
}

size_t BytesThatDiffer(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) count += a[i] != b[i];
    return count;
}

TEST(FloatControl, HelpersComputeUnderTheCallersRoundingMode) {
    const std::vector<uint8_t> nearest = RenderWithMembers(1);
    const struct {
        unsigned int mode;
        const char* name;
    } modes[] = {{_MM_ROUND_TOWARD_ZERO, "toward zero"},
                 {_MM_ROUND_UP, "up"},
                 {_MM_ROUND_DOWN, "down"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(std::string("rounding ") + m.name);
        RoundingModeGuard guard(m.mode);
        const std::vector<uint8_t> alone = RenderWithMembers(1);
        const std::vector<uint8_t> shared = RenderWithMembers(6);
        // Else the picture would not show a helper that ignored the mode.
        EXPECT_GT(BytesThatDiffer(alone, nearest), 0u) << "the mode changes nothing here";
        EXPECT_EQ(BytesThatDiffer(shared, alone), 0u) << "of " << alone.size() << " bytes";
    }
}

}  // namespace
