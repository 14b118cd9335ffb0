// Request parsing, reply building and cutting a serial byte stream into requests.
#include <gtest/gtest.h>

#include "core/frame.h"
#include "sim_test_util.h"

using namespace qxsim;
using qxsim::test::H;

TEST(SimFrame, ParsesRequestsAndRejectsEachKindOfDamage) {
    struct Case {
        const char *hex;
        FrameError error;
    } cases[] = {
        {"02 80 00 0A 01 00 8B 03", FrameError::None},      {"02 B1 23 24 02 00 02 B6 03", FrameError::None},
        {"03 80 00 0A 01 00 8B 03", FrameError::BadStx},    {"02 00 00 0A 01 00 0B 03", FrameError::BadHeader},
        {"02 80 00 0A 00 8A 03", FrameError::BadLength},     // no room for the time byte
        {"02 80 00 0A 02 00 8B 03", FrameError::BadLength},  // length byte claims one byte more
        {"02 80 00 0A 01 00 8C 03", FrameError::BadBcc},    {"02 80 00 0A 01 00 8B 04", FrameError::BadEtx},
        {"02 80 00 0A 01 00 8C 04", FrameError::BadBcc},  // BCC is checked before ETX
    };
    for (const auto &c : cases) {
        Bytes b = H(c.hex);
        EXPECT_EQ(ParseRequest(b.data(), b.size(), nullptr), c.error) << c.hex;
    }
    Request r;
    Bytes b = H("02 B1 23 24 02 00 02 B6 03");
    ASSERT_EQ(ParseRequest(b.data(), b.size(), &r), FrameError::None);
    EXPECT_EQ(r.address, 0x123);
    EXPECT_EQ(r.command, 0x24);
    EXPECT_EQ(r.payload, H("02"));
    EXPECT_EQ(BuildRequest(0x123, 3, 0x24, H("02")), b);
}

TEST(SimFrame, BuildsRepliesWithTheRequestHeader) {
    EXPECT_EQ(BuildReply(0x80, 0x00, H("00 41 42")), H("02 80 00 03 00 41 42 80 03"));
}

TEST(SimFramer, FindsFramesInNoiseAndAcrossReads) {
    RequestFramer f;
    Bytes version = H("02 80 00 0A 01 00 8B 03");
    Bytes led = H("02 B1 23 24 02 00 02 B6 03");

    // Noise before, two frames in one read.
    Bytes chunk = H("FF 55 00");
    chunk.insert(chunk.end(), version.begin(), version.end());
    chunk.insert(chunk.end(), led.begin(), led.end());
    auto out = f.Feed(chunk.data(), chunk.size());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes, version);
    EXPECT_EQ(out[1].bytes, led);

    // A frame cut over three reads.
    EXPECT_TRUE(f.Feed(led.data(), 2).empty());
    EXPECT_TRUE(f.Feed(led.data() + 2, 4).empty());
    out = f.Feed(led.data() + 6, led.size() - 6);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].error, FrameError::None);

    // A stray STX whose "length" would swallow the real frame behind it.
    Bytes stray = H("02 90 00 00 FE");
    stray.insert(stray.end(), version.begin(), version.end());
    out = f.Feed(stray.data(), stray.size());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, version);
    EXPECT_EQ(f.Pending(), 0u);
}

TEST(SimFramer, HandsOutDamagedFramesAndKeepsScanning) {
    RequestFramer f;
    Bytes bad = H("02 80 00 0A 01 00 8C 03");
    Bytes good = H("02 80 00 0A 01 00 8B 03");
    bad.insert(bad.end(), good.begin(), good.end());
    auto out = f.Feed(bad.data(), bad.size());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].error, FrameError::BadBcc);
    EXPECT_EQ(out[1].error, FrameError::None);
    EXPECT_EQ(out[1].bytes, good);
}

TEST(SimFramer, DropsAStalePartialFrame) {
    RequestFramer f(std::chrono::milliseconds(100));
    auto t0 = RequestFramer::Clock::now();
    Bytes good = H("02 80 00 0A 01 00 8B 03");
    EXPECT_TRUE(f.Feed(good.data(), 5, t0).empty());
    // The rest never came; a new frame much later is read on its own.
    auto out = f.Feed(good.data(), good.size(), t0 + std::chrono::milliseconds(500));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].error, FrameError::None);
}
