// Reading the parameters from the host's descriptor at Start and writing them back
// at Finish, against a fake host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_descriptor_host.h"
#include "params/script_params.h"

// Comparison and printing of the block for the expectations (found by argument lookup).
inline bool operator==(const ToneParams& a, const ToneParams& b) {
    // All five fields take part, so a test that expects one changed value also shows that the
    // other four kept theirs.
    return a.coarseness == b.coarseness && a.scale == b.scale && a.xOffset == b.xOffset &&
           a.yOffset == b.yOffset && a.antialias == b.antialias;
}

// gtest prints both blocks through this when an EXPECT_EQ fails. It stands outside the unnamed
// namespace because argument lookup from gtest's templates searches the namespace of ToneParams.
inline std::ostream& operator<<(std::ostream& os, const ToneParams& p) {
    return os << "{" << p.coarseness << ", " << p.scale << ", " << p.xOffset << ", " << p.yOffset
              << ", " << p.antialias << "}";
}

namespace {

using fake::Entry;
using fake::Flag;
using fake::Integer;

// gtest builds a new fixture object for each test, so the entries, call counters and results held
// in host do not carry over from one test to the next.
class ScriptParamsTest : public ::testing::Test {
protected:
    void SetUp() override { fake::gFakeHost = &host; }
    // Clearing happens while the member still exists, so the global pointer does not outlast the
    // host it points to.
    void TearDown() override { fake::gFakeHost = nullptr; }
    fake::Host host;
};

// ---- reading -------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::vector<Entry> entries;
    // What the fake returns when the read descriptor is closed. errMissingParameter is handed back
    // to the caller but leaves the host's result at 0, while another error such as -50 reaches
    // both.
    OSErr closeError;
    int16_t playInfo;
    ToneParams before;
    // The whole block is expected, so a field whose key is absent must still hold its value from
    // before.
    ToneParams after;
    int16_t result;  // the host's result afterwards
    OSErr returned;
    // Because it begins at 1, a final 0 can come only from a write by the reader.
    int16_t showDialog;  // starts at 1
};

// A key outside the five the reader knows; it stands in for an entry that must be passed over
// without ending the loop.
const FourCC kJunk = MakeFourCC('J', 'u', 'n', 'k');

std::vector<ReadCase> ReadCases() {
    // The five starting values differ from one another, so a value stored in the wrong field shows
    // up in the comparison.
    const ToneParams start{10, 2, -30, 40, 0};
    // The sixteen-bit case wraps by 65536: 70000 becomes 4464, 40000 becomes -25536 and -70000
    // becomes -4464. The range case keeps 300 and -3 as they are, so a caller cannot rely on the
    // reader to limit them. The failing gets come before a good one, which shows that an error on
    // one key does not stop the following keys from being read.
    return {
        {"OnlyAntialiasTrue",
         {Flag(keyAntialias, 1)},
         errMissingParameter,
         plugInDialogDontDisplay,
         start,
         {10, 2, -30, 40, 1},
         0,
         errMissingParameter,
         0},
        {"UnknownKeyBeforeCoarsenessIsSkipped",
         {Integer(kJunk, 99), Integer(keyCoarseness, 42)},
         errMissingParameter,
         plugInDialogDontDisplay,
         start,
         {42, 2, -30, 40, 0},
         0,
         errMissingParameter,
         0},
        {"AllFiveKeys",
         {Integer(keyScale, 7), Integer(keyCoarseness, -55), Integer(keyXOffset, 999),
          Integer(keyYOffset, -1000), Flag(keyAntialias, 1)},
         0,
         plugInDialogDontDisplay,
         start,
         {-55, 7, 999, -1000, 1},
         0,
         0,
         0},
        {"ValuesAreStoredWithoutRangeChecks",
         {Integer(keyCoarseness, 300), Integer(keyScale, -3)},
         0,
         plugInDialogDontDisplay,
         start,
         {300, -3, -30, 40, 0},
         0,
         0,
         0},
        {"LowSixteenBitsAsSignedNumber",
         {Integer(keyScale, 70000), Integer(keyXOffset, 40000), Integer(keyYOffset, -70000)},
         0,
         plugInDialogDontDisplay,
         start,
         {10, 4464, -25536, -4464, 0},
         0,
         0,
         0},
        {"FalseAntialiasClearsIt",
         {Flag(keyAntialias, 0)},
         0,
         plugInDialogDontDisplay,
         {10, 2, -30, 40, 1},
         {10, 2, -30, 40, 0},
         0,
         0,
         0},
        {"FailedGetKeepsTheField",
         {fake::Failing(keyCoarseness), fake::Failing(keyAntialias), Integer(keyScale, 5)},
         0,
         plugInDialogDontDisplay,
         {10, 2, -30, 40, 1},
         {10, 5, -30, 40, 1},
         0,
         0,
         0},
        {"OtherCloseErrorBecomesTheResult",
         {Integer(keyScale, 4)},
         -50,
         plugInDialogDontDisplay,
         start,
         {10, 4, -30, 40, 0},
         -50,
         -50,
         0},
        {"PlayModeDisplayAsksForTheDialog",
         {},
         errMissingParameter,
         plugInDialogDisplay,
         start,
         start,
         0,
         errMissingParameter,
         1},
        {"PlayModeSilentRunsWithoutTheDialog",
         {},
         errMissingParameter,
         plugInDialogSilent,
         start,
         start,
         0,
         errMissingParameter,
         0},
    };
}

class ReadScript : public ScriptParamsTest, public ::testing::WithParamInterface<ReadCase> {};

// Each case prepares the fake completely before the single call, then checks the four places where
// the reader leaves something: the parameter block, the host's result, the return value and
// showDialog.
TEST_P(ReadScript, StoresWhatTheDescriptorHolds) {
    const ReadCase& c = GetParam();
    host.entries = c.entries;
    host.closeReadError = c.closeError;
    host.descriptorParameters.playInfo = c.playInfo;
    host.params = c.before;

    const OSErr returned = ReadScriptParameters(&host.globals);

    EXPECT_EQ(host.params, c.after);
    EXPECT_EQ(host.result, c.result);
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(host.globals.showDialog, c.showDialog);
    // One close is expected in every case, including those with failed gets, unknown keys or no
    // entries at all.
    EXPECT_EQ(host.closeReadCalls, 1);
}

// The name member becomes part of the test name. gtest accepts only letters, digits and
// underscores there and needs each name to be unique, hence the run-together words in the table.
INSTANTIATE_TEST_SUITE_P(Cases, ReadScript, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<ReadCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(ScriptParamsTest, ReadAsksForTheFiveKeysInItsOrder) {
    ReadScriptParameters(&host.globals);
    EXPECT_EQ(host.openedDescriptor, host.HostDescriptor());
    // The order is part of the expectation, and the closing 0 ends the list. The writer uses
    // another order, with coarseness ahead of scale.
    const std::vector<FourCC> wanted = {keyScale,   keyCoarseness, keyXOffset,
                                        keyYOffset, keyAntialias,  0};
    EXPECT_EQ(host.keyArray, wanted);
}

TEST_F(ScriptParamsTest, UnknownKeyIsNotRead) {
    host.entries = {Integer(kJunk, 1), Integer(keyCoarseness, 2)};
    ReadScriptParameters(&host.globals);
    // The single call is the one for coarseness; the unknown key must be passed over without
    // asking for its value.
    EXPECT_EQ(host.getIntegerCalls, 1);
    EXPECT_EQ(host.getBooleanCalls, 0);
}

// The reader owns the descriptor once it has opened it: closing disposes of the handle once and
// sets the host's field to null, so that a later write does not dispose of it again.
TEST_F(ScriptParamsTest, ReadDisposesOfTheHostDescriptor) {
    ReadScriptParameters(&host.globals);
    EXPECT_EQ(host.descriptorParameters.descriptor, nullptr);
    ASSERT_EQ(host.disposed.size(), 1u);
    EXPECT_EQ(host.disposed[0], host.HostDescriptor());
}

TEST_F(ScriptParamsTest, DescriptorThatCannotBeOpenedStillDecidesTheDialog) {
    // The open call now gives back no token, although an entry with scale 9 is waiting.
    host.openYieldsToken = false;
    host.entries = {Integer(keyScale, 9)};
    host.descriptorParameters.playInfo = plugInDialogSilent;
    EXPECT_EQ(ReadScriptParameters(&host.globals), 0);
    // The play mode is still evaluated when nothing could be opened, so silent mode clears the
    // starting 1.
    EXPECT_EQ(host.globals.showDialog, 0);
    // The scale is still the one the fake began with, not the 9 from the entry.
    EXPECT_EQ(host.params.scale, 2);
    EXPECT_EQ(host.closeReadCalls, 0);
    EXPECT_TRUE(host.disposed.empty());
    // Disposal belongs to closing, and nothing was opened, so the host keeps its descriptor.
    EXPECT_EQ(host.descriptorParameters.descriptor, host.HostDescriptor());
}

TEST_F(ScriptParamsTest, CloseReaderClearsTokenAndDescriptor) {
    host.closeReadError = -1715;
    // The token is the address of a member of the fake, a value that is not null, so the test can
    // see it being cleared. CloseReader takes the token by address for that purpose.
    PIReadDescriptor token = reinterpret_cast<PIReadDescriptor>(&host.readToken);
    // The close error is handed back unchanged and does not prevent the clean-up checked below.
    EXPECT_EQ(CloseReader(&host.descriptorParameters, &host.handleProcs, &token), -1715);
    EXPECT_EQ(token, nullptr);
    EXPECT_EQ(host.descriptorParameters.descriptor, nullptr);
    EXPECT_EQ(host.disposed.size(), 1u);
}

// ---- suites that cannot be used --------------------------------------------------

struct UnusableCase {
    const char* name;
    // Damages one thing on an otherwise complete host, so a refusal can be traced to that one
    // condition.
    std::function<void(fake::Host*)> spoil;
};

// The routine counts 17 and 15 are refused while 65535 is accepted in a later test, so the counts
// act as minimums and not as exact values. A null entry is refused even when the count is right,
// and a missing write suite also blocks reading.
std::vector<UnusableCase> UnusableCases() {
    return {
        {"NoDescriptorParameters",
         [](fake::Host* h) { h->record.descriptorParameters = nullptr; }},
        {"ParametersVersionOne",
         [](fake::Host* h) { h->descriptorParameters.descriptorParametersVersion = 1; }},
        {"NoReadSuite",
         [](fake::Host* h) { h->descriptorParameters.readDescriptorProcs = nullptr; }},
        {"NoWriteSuite",
         [](fake::Host* h) { h->descriptorParameters.writeDescriptorProcs = nullptr; }},
        {"ReadSuiteVersionOne",
         [](fake::Host* h) { h->readProcs.readDescriptorProcsVersion = 1; }},
        {"SeventeenReadRoutines",
         [](fake::Host* h) { h->readProcs.numReadDescriptorProcs = 17; }},
        {"WriteSuiteVersionOne",
         [](fake::Host* h) { h->writeProcs.writeDescriptorProcsVersion = 1; }},
        {"FifteenWriteRoutines",
         [](fake::Host* h) { h->writeProcs.numWriteDescriptorProcs = 15; }},
        {"NullGetBoolean", [](fake::Host* h) { h->readProcs.getBooleanProc = nullptr; }},
        {"NullEighteenthReadRoutine",
         [](fake::Host* h) { h->readProcs.getPinnedUnitFloatProc = nullptr; }},
    };
}

class UnusableSuites : public ScriptParamsTest,
                       public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableSuites, NothingIsReadOrWritten) {
    GetParam().spoil(&host);
    host.entries = {Integer(keyScale, 9), Flag(keyAntialias, 1)};
    // Together with the entries above this makes an unwanted read visible: it would change scale
    // and antialias and set showDialog to 0.
    host.descriptorParameters.playInfo = plugInDialogSilent;
    host.result = 17;  // whatever the host's result held stays
    const ToneParams before = host.params;

    // In the first case this argument is null, and the answer must be 0 there too.
    EXPECT_EQ(DescriptorSuiteUsable(host.record.descriptorParameters), 0);
    EXPECT_EQ(ReadScriptParameters(&host.globals), 0);
    WriteScriptParameters(&host.globals);

    // Both functions have to refuse before they open anything, since a descriptor opened here
    // would have no usable routine to close it.
    EXPECT_EQ(host.openReadCalls, 0);
    EXPECT_EQ(host.openWriteCalls, 0);
    EXPECT_EQ(host.params, before);
    // The dialog stays requested, because without a usable suite there is no play mode to go by.
    EXPECT_EQ(host.globals.showDialog, 1);
    EXPECT_EQ(host.result, 17);
    EXPECT_EQ(host.descriptorParameters.descriptor, host.HostDescriptor());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableSuites, ::testing::ValuesIn(UnusableCases()),
                         [](const ::testing::TestParamInfo<UnusableCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(ScriptParamsTest, RoutineCountsAreUnsigned) {
    // A count of 0xFFFF is taken as 65535 routines, not as -1.
    host.readProcs.numReadDescriptorProcs = int16_t(-1);
    // Compared as signed numbers, both counts would fall below the minimum and the suites would be
    // refused.
    host.writeProcs.numWriteDescriptorProcs = int16_t(-1);
    EXPECT_NE(DescriptorSuiteUsable(&host.descriptorParameters), 0);
}

// The counterpart to the spoiled cases: the undamaged fake passes, so their refusals come from the
// damage.
TEST_F(ScriptParamsTest, CompleteSuitesAreUsable) {
    EXPECT_NE(DescriptorSuiteUsable(&host.descriptorParameters), 0);
}

// ---- writing -------------------------------------------------------------------

TEST_F(ScriptParamsTest, WritePutsTheFiveValuesInOrder) {
    // 300 and -3 are the values the reading cases store without a range check; the writer passes
    // them on just as they are.
    host.params = ToneParams{300, -3, -1000, 1000, 1};
    WriteScriptParameters(&host.globals);
    const std::vector<fake::Put> wanted = {
        {keyCoarseness, 300, false}, {keyScale, -3, false},   {keyXOffset, -1000, false},
        {keyYOffset, 1000, false},   {keyAntialias, 1, true},
    };
    EXPECT_EQ(host.puts, wanted);
}

TEST_F(ScriptParamsTest, WriteGivesTheLowByteOfAntialias) {
    // 0x0101 is 257; its low byte is 1, and that byte is what the descriptor receives.
    host.params.antialias = 0x0101;
    WriteScriptParameters(&host.globals);
    // Stops the test here if a put is missing, since reading element 4 of a shorter vector is
    // undefined.
    ASSERT_EQ(host.puts.size(), 5u);
    EXPECT_EQ(host.puts[4].value, 1);
}

TEST_F(ScriptParamsTest, WriteReplacesTheDescriptorAndMakesTheDialogOptional) {
    WriteScriptParameters(&host.globals);
    // One disposal, and of the old handle: the new descriptor must survive, as the host takes it
    // over.
    ASSERT_EQ(host.disposed.size(), 1u);
    EXPECT_EQ(host.disposed[0], host.HostDescriptor());
    EXPECT_EQ(host.descriptorParameters.descriptor, host.WrittenDescriptor());
    EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogOptional);
    EXPECT_EQ(host.closeWriteCalls, 1);
    EXPECT_EQ(host.result, 0);  // the failing close is not reported
}

TEST_F(ScriptParamsTest, StartThenFinishLeavesOnlyTheNewDescriptor) {
    host.entries = {Integer(keyScale, 6)};
    ReadScriptParameters(&host.globals);
    // The reader has already disposed of the handle, and this null is what tells the writer that
    // there is nothing to replace.
    EXPECT_EQ(host.descriptorParameters.descriptor, nullptr);
    WriteScriptParameters(&host.globals);
    EXPECT_EQ(host.descriptorParameters.descriptor, host.WrittenDescriptor());
    EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogOptional);
    EXPECT_EQ(host.disposed.size(), 1u);  // nothing left to dispose of at Finish
    ASSERT_EQ(host.puts.size(), 5u);
    // Element 1 is the scale in writing order. The 6 travelled from the entry through the
    // parameter block into the new descriptor.
    EXPECT_EQ(host.puts[1].value, 6);
}

TEST_F(ScriptParamsTest, WithoutParameterHandleNothingIsWritten) {
    // The values to write come from this handle, so its absence is noticed before the write
    // descriptor is opened.
    host.record.parameters = nullptr;
    WriteScriptParameters(&host.globals);
    EXPECT_EQ(host.openWriteCalls, 0);
    EXPECT_EQ(host.descriptorParameters.descriptor, host.HostDescriptor());
}

TEST_F(ScriptParamsTest, WriteDescriptorThatCannotBeOpenedChangesNothing) {
    host.openWriteYieldsToken = false;
    WriteScriptParameters(&host.globals);
    // Unlike the missing handle, this failure appears only after the open call, so one call is
    // counted but no puts follow.
    EXPECT_EQ(host.openWriteCalls, 1);
    EXPECT_TRUE(host.puts.empty());
    EXPECT_EQ(host.descriptorParameters.descriptor, host.HostDescriptor());
    // recordInfo changes only together with a new descriptor; here it keeps the value the fake
    // began with.
    EXPECT_EQ(host.descriptorParameters.recordInfo, plugInDialogRequired);
}

}  // namespace
