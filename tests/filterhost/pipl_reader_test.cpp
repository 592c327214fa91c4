// The property list as filterhost reads it: the largest size ('ms32') and the smart
// filter flag ('flly'), and what a host of big documents decides from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_interface.h"
#include "pipl_reader.h"

namespace {

void PutLE32(std::vector<uint8_t>* out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(uint8_t(v >> shift));
}

// A Windows property list of the given properties (key, data), each padded to four.
std::vector<uint8_t> PropertyList(
    const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& properties) {
    std::vector<uint8_t> list = {1, 0};
    PutLE32(&list, 0);
    PutLE32(&list, uint32_t(properties.size()));
    for (const auto& property : properties) {
        PutLE32(&list, MakeFourCC('8', 'B', 'I', 'M'));
        PutLE32(&list, property.first);
        PutLE32(&list, 0);
        PutLE32(&list, uint32_t(property.second.size()));
        list.insert(list.end(), property.second.begin(), property.second.end());
        while (list.size() % 4 != 2) list.push_back(0);
    }
    return list;
}

std::vector<uint8_t> TwoInts(uint32_t first, uint32_t second) {
    std::vector<uint8_t> data;
    PutLE32(&data, first);
    PutLE32(&data, second);
    return data;
}

TEST(PiplReader, ReadsTheLargestSizeAndTheSmartFilterFlag) {
    const std::vector<uint8_t> list = PropertyList(
        {{MakeFourCC('m', 's', '3', '2'), TwoInts(200000, 300000)},
         {MakeFourCC('f', 'l', 'l', 'y'), {0x80, 0, 0, 0}}});
    PiplInfo info;
    std::string error;
    ASSERT_TRUE(ParsePipl(list.data(), list.size(), &info, &error)) << error;
    EXPECT_TRUE(info.haveMaxSize);
    EXPECT_EQ(info.maxHeight, 200000);
    EXPECT_EQ(info.maxWidth, 300000);
    EXPECT_TRUE(info.smartFilters);
    EXPECT_EQ(MaxSizeText(info), "300000 x 200000 pixels, width x height ('ms32')");
    EXPECT_EQ(LayerSupportText(info), "smart filters ('flly')");
    EXPECT_TRUE(PiplTakesSize(info, 300000, 200000));
    EXPECT_FALSE(PiplTakesSize(info, 300000, 200001)) << "height is the first number";
    EXPECT_FALSE(PiplTakesSize(info, 300001, 64));
}

TEST(PiplReader, WithoutThemAHostOffersTheFilterUpTo30000PixelsAndNotOnSmartObjects) {
    const std::vector<uint8_t> list = PropertyList(
        {{MakeFourCC('f', 'l', 'l', 'y'), {0x00, 0, 0, 0}}});
    PiplInfo info;
    std::string error;
    ASSERT_TRUE(ParsePipl(list.data(), list.size(), &info, &error)) << error;
    EXPECT_FALSE(info.haveMaxSize);
    EXPECT_FALSE(info.smartFilters);
    EXPECT_TRUE(PiplTakesSize(info, 30000, 30000));
    EXPECT_FALSE(PiplTakesSize(info, 30001, 4));
    EXPECT_FALSE(PiplTakesSize(info, 4, 30001));
    EXPECT_EQ(MaxSizeText(info), "no 'ms32': at most 30000 pixels a side");
    EXPECT_EQ(LayerSupportText(info), "'flly' without the flag: not on smart objects");
    EXPECT_EQ(LayerSupportText(PiplInfo()), "no 'flly': not on smart objects");
}

}  // namespace
