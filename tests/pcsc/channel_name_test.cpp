// Channel names of reader.conf and of pcscd's hot-plug.
#include "core/channel_name.h"

#include <gtest/gtest.h>

namespace qxpcsc {
namespace {

using K = ChannelName::Kind;

TEST(ChannelNameTest, Forms) {
    auto tty = ParseChannelName("/dev/ttyUSB0:address=5:baud=9600");
    ASSERT_TRUE(tty);
    EXPECT_EQ(tty->kind, K::Serial);
    EXPECT_EQ(tty->device, "/dev/ttyUSB0");
    EXPECT_EQ(tty->address, 5);
    EXPECT_EQ(tty->baud, 9600);
    EXPECT_FALSE(tty->contactSelector);
    EXPECT_EQ(ParseChannelName("COM1:contact=1")->contactSelector, 1);

    auto com = ParseChannelName("COM3");
    ASSERT_TRUE(com);
    EXPECT_EQ(com->port, 3);
    EXPECT_EQ(com->baud, 115200);
    EXPECT_EQ(com->address, 0);

    auto udp = ParseChannelName("udp:127.0.0.1:4001:4002:address=4095");
    ASSERT_TRUE(udp);
    EXPECT_EQ(udp->kind, K::Udp);
    EXPECT_EQ(udp->host, "127.0.0.1");
    EXPECT_EQ(udp->port, 4001);
    EXPECT_EQ(udp->localPort, 4002);
    EXPECT_EQ(udp->address, 4095);
    EXPECT_EQ(ParseChannelName("udp:10.0.0.2:2000")->localPort, 0);

    EXPECT_EQ(ParseChannelName("usb")->usbIndex, 0);
    EXPECT_EQ(ParseChannelName("usb:2")->usbIndex, 2);
    EXPECT_EQ(ParseChannelName("usb:address=7")->address, 7);
    auto hotplug = ParseChannelName("usb:04d8/000c:libudev:0:/dev/bus/usb/001/005");
    ASSERT_TRUE(hotplug);
    EXPECT_EQ(hotplug->kind, K::Usb);
    EXPECT_EQ(hotplug->usbIndex, 0);
}

TEST(ChannelNameTest, RefusedNames) {
    for (const char *bad :
         {"", "ttyUSB0", "COM0", "COMx", "COM256", "udp:localhost:4001", "udp:127.0.0.1", "udp:127.0.0.1:0",
          "udp:127.0.0.1:70000", "udp:1.2.3:5", "usb:x", "usbx", "/dev/ttyS0:address=4096", "/dev/ttyS0:address=-1",
          "/dev/ttyS0:baud=fast", "/dev/ttyS0:colour=red",

          "udp:127.0.0.1:4001:baud=9600", "COM1:contact=256", "usb:address=1:0"})
        EXPECT_FALSE(ParseChannelName(bad)) << bad;
}

}  // namespace
}  // namespace qxpcsc
