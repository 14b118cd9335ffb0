// The host library's Type B and SHC1102 commands against virtual cards: request, anticollision,
// attribute select, halt and the block exchanges of a Type B card; authentication, page reads and
// two-frame writes of an SHC1102 card.
#include <gtest/gtest.h>
#include <qxapi.h>

#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

class LibTypeB : public ::testing::Test {
protected:
    void SetUp() override { env = std::make_unique<LibLink>(LinkKind::Serial, reader); }
    void TearDown() override { env.reset(); }
    Reader reader;
    std::unique_ptr<LibLink> env;
};

const uint8_t kPupi[4] = {0xB1, 0xB2, 0xB3, 0xB4};

}  // namespace

TEST_F(LibTypeB, TypeBCardRoundTrip) {
    uint8_t buf[254] = {};
    int32_t n = 0;
    EXPECT_EQ(RequestType_B(0, 0x00, 0x00, buf, &n), 0x11);  // empty field
    reader.AddCard(MakeCard({{"type", "typeb"}, {"uid", "B1B2B3B4"}, {"blocks", "0102030405060708"}}));
    ASSERT_EQ(SetTypeB(0), 0);
    ASSERT_EQ(RequestType_B(0, 0x00, 0x00, buf, &n), 0);
    ASSERT_EQ(n, 12);
    EXPECT_EQ(buf[0], 0x50);
    EXPECT_EQ(Bytes(buf + 1, buf + 5), Bytes(kPupi, kPupi + 4));
    EXPECT_EQ(RequestType_B(0, 0x07, 0x00, buf, &n), 0x11);  // another application family

    // No frames before the attribute select.
    uint8_t len = 2, frame[254] = {0x08, 0x01};
    EXPECT_EQ(Generic_B(0, &len, frame), 0x11);
    ASSERT_EQ(SelectType_B(0, kPupi, 0x00, 0x08, 0x01, 0x00), 0);
    len = 2;
    frame[0] = 0x08;
    frame[1] = 0x01;
    ASSERT_EQ(Generic_B(0, &len, frame), 0);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(Bytes(frame, frame + 4), (Bytes{5, 6, 7, 8}));
    // Block write: the library reads the block back after 200 ms and compares.
    uint8_t write[254] = {0x09, 0x05, 0x11, 0x22, 0x33, 0x44};
    len = 6;
    EXPECT_EQ(Generic_B(0, &len, write), 0);
    uint8_t ex[254] = {0x08, 0x05};
    len = 2;
    ASSERT_EQ(Generic_BEx(0, 1, 10, &len, ex), 0);
    EXPECT_EQ(Bytes(ex, ex + 4), (Bytes{0x11, 0x22, 0x33, 0x44}));

    ASSERT_EQ(Halt_B(0, kPupi), 0);
    EXPECT_EQ(RequestType_B(0, 0x00, 0x00, buf, &n), 0x11);  // halted cards ignore a plain request
    ASSERT_EQ(RequestType_B(0, 0x00, 0x08, buf, &n), 0);     // and answer the wake-up

    // Two cards: the request collides, anticollision names one of them.
    reader.AddCard(MakeCard({{"type", "typeb"}, {"uid", "C1C2C3C4"}}));
    EXPECT_EQ(RequestType_B(0, 0x00, 0x08, buf, &n), 0x12);
    uint8_t count = 0;
    ASSERT_EQ(AntiType_B(0, &count, buf), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(buf[0], 0x50);
    int32_t type = -1;
    ASSERT_EQ(Request_AB(0, &type, buf), 0);
    EXPECT_EQ(type, 1);  // no Type A card: a Type B one, with its ATQB
    EXPECT_EQ(buf[0], 0x50);
}

TEST_F(LibTypeB, Shc1102AuthReadWriteHalt) {
    reader.AddCard(MakeCard({{"type", "shc1102"}, {"uid", "5A6B7C8D"}, {"key", "A0A1A2A3"}}));
    uint8_t atqa[2], serial[5], extra;
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    ASSERT_EQ(MF_Anticoll(0, serial, &extra), 0);
    ASSERT_EQ(MF_Select(0, serial), 0);
    uint8_t page[4] = {};
    ASSERT_EQ(SHC1102_Read(0, 1, page), 0);
    EXPECT_EQ(Bytes(page, page + 4), (Bytes{0x5A, 0x6B, 0x7C, 0x8D}));
    const uint8_t data[4] = {0xCA, 0xFE, 0xBA, 0xBE};
    EXPECT_EQ(SHC1102_Write(0, 1, data), 22);   // read-only page: the first frame is refused
    EXPECT_EQ(SHC1102_Write(0, 12, data), 22);  // protected page before authentication
    EXPECT_EQ(SHC1102_Read(0, 12, page), 22);
    ASSERT_EQ(SHC1102_Write(0, 3, data), 0);
    ASSERT_EQ(SHC1102_Read(0, 3, page), 0);
    EXPECT_EQ(Bytes(page, page + 4), Bytes(data, data + 4));
    const uint8_t wrong[4] = {0, 0, 0, 0}, key[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    EXPECT_EQ(SHC1102_Auth(0, wrong), 22);
    ASSERT_EQ(SHC1102_Auth(0, key), 0);
    ASSERT_EQ(SHC1102_Write(0, 12, data), 0);
    ASSERT_EQ(SHC1102_Read(0, 12, page), 0);
    EXPECT_EQ(Bytes(page, page + 4), Bytes(data, data + 4));
    ASSERT_EQ(SHC1102_Halt(0), 0);
    EXPECT_EQ(SHC1102_Read(0, 3, page), 0x11);  // halted: silent
}

// The SHC1102 page's own flow: Request All, Auth, Read and Write, with no anticollision or select
// in between. The card takes its commands right after the request.
TEST_F(LibTypeB, Shc1102TakesItsCommandsRightAfterARequest) {
    auto card = MakeCard({{"type", "shc1102"}, {"uid", "5A6B7C8D"}, {"key", "A0A1A2A3"}});
    reader.AddCard(card);
    uint8_t atqa[2];
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    const uint8_t key[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    ASSERT_EQ(SHC1102_Auth(0, key), 0);
    uint8_t page[4] = {};
    for (uint8_t n = 0; n < 18; ++n)
        ASSERT_EQ(SHC1102_Read(0, n, page), 0) << "page " << int(n);
    for (uint8_t n = 2; n < 18; ++n) {
        if (n == 8)
            continue;  // the key
        const uint8_t data[4] = {n, 0x11, 0x22, 0x33};
        ASSERT_EQ(SHC1102_Write(0, n, data), 0) << "page " << int(n);
    }
    EXPECT_EQ(card->ToJson()["pages"],
              "11020001"
              "5A6B7C8D"
              "02112233"
              "03112233"
              "04112233"
              "05112233"
              "06112233"
              "07112233"
              "A0A1A2A3"
              "09112233"
              "0A112233"
              "0B112233"
              "0C112233"
              "0D112233"
              "0E112233"
              "0F112233"
              "10112233"
              "11112233");
    EXPECT_EQ(card->GetState(), Card::State::Ready);
    ASSERT_EQ(SHC1102_Halt(0), 0);
    EXPECT_EQ(SHC1102_Read(0, 3, page), 0x11);  // halted: silent
    ASSERT_EQ(MF_Request(0, 1, atqa), 0x11);    // and a request for idle cards does not wake it
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    EXPECT_EQ(SHC1102_Read(0, 12, page), 22);  // a new session: the key is needed again
}
