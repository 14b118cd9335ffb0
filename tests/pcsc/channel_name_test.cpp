// Channel names of reader.conf and of pcscd's hot-plug: the driver's own option taken off, the
// library's link target left (the library's parser and its tests read that).
#include "core/channel_name.h"

#include <gtest/gtest.h>

namespace qxpcsc {
namespace {

TEST(ChannelNameTest, TheContactSlotAndTheHotPlugName) {
    struct Case {
        const char *name;
        const char *target;
        std::optional<int> contact;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0:address=5:baud=9600", "/dev/ttyUSB0:address=5:baud=9600", std::nullopt},
        {"COM1:contact=1", "COM1", 1},
        {"/dev/ttyS0:contact=0:baud=9600", "/dev/ttyS0:baud=9600", 0},
        {"udp:127.0.0.1:4001:4002:address=4095", "udp:127.0.0.1:4001:4002:address=4095", std::nullopt},
        {"usb:2:contact=255", "usb:2", 255},
        {"usb:04d8/000c:libudev:0:/dev/bus/usb/001/005", "usb", std::nullopt},
    };
    for (const Case &c : cases) {
        auto split = SplitChannelName(c.name);
        ASSERT_TRUE(split) << c.name;
        EXPECT_EQ(split->target, c.target) << c.name;
        EXPECT_EQ(split->contactSelector, c.contact) << c.name;
    }
}

TEST(ChannelNameTest, RefusedNames) {
    for (const char *bad : {"", "COM1:contact=256", "COM1:contact=-1", "COM1:contact=", "COM1:contact=x", ":contact=1"})
        EXPECT_FALSE(SplitChannelName(bad)) << bad;
}

}  // namespace
}  // namespace qxpcsc
