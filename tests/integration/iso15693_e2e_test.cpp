// The host library's ISO 15693 and my-d commands against fields of virtual vicinity tags: the
// 16-slot inventory search over fields of 1 to 16 tags, addressed and non-addressed access, locks,
// the selected and quiet states, and the my-d custom commands through the generic exchange.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 at -O3 reports an impossible memcmp bound inside std::vector's ordering (std::set<Bytes>).
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include <gtest/gtest.h>
#include <qxapi.h>

#include <algorithm>
#include <random>
#include <set>

#include "cards/iso15693.h"
#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

constexpr uint8_t kHighRate = 0x02, kAddressed = 0x22, kSelected = 0x12;

class LibIso15693 : public SerialLibTest {
protected:
    std::shared_ptr<Iso15693Tag> Insert(const Bytes &uid, const char *type = "iso15693") {
        auto t = std::dynamic_pointer_cast<Iso15693Tag>(MakeCard({{"type", type}, {"uid", ToHex(uid)}}));
        reader.AddCard(t);
        return t;
    }
    std::set<Bytes> Inventory16(uint8_t flags = 0x06, uint8_t afi = 0) {
        int32_t count = -1;
        uint8_t uids[128];
        std::fill(std::begin(uids), std::end(uids), 0xCC);
        EXPECT_EQ(CMD_ISO15693_Inventory16(0, flags, afi, &count, uids), 0);
        std::set<Bytes> found;
        for (int i = 0; i < count; ++i)
            found.insert(Bytes(uids + 8 * i, uids + 8 * i + 8));
        EXPECT_EQ(found.size(), size_t(count)) << "a tag was reported twice";
        for (int i = count * 8; i < 128; ++i)
            EXPECT_EQ(uids[i], 0) << "list not zero-filled at " << i;
        return found;
    }
};

// A UID in air order: the 6 serial bytes, manufacturer 0x04, 0xE0.
Bytes Uid(uint64_t serial48) {
    Bytes u;
    for (int i = 0; i < 6; ++i)
        u.push_back(uint8_t(serial48 >> (8 * i)));
    u.push_back(0x04);
    u.push_back(0xE0);
    return u;
}

struct FieldCase {
    const char *name;
    std::vector<uint64_t> serials;
};

std::vector<uint64_t> RandomSerials(size_t n, uint32_t seed) {
    std::mt19937_64 g(seed);
    std::vector<uint64_t> v;
    while (v.size() < n)
        v.push_back(g() & 0xFFFFFFFFFFFFull);
    return v;
}

// Serials that share every bit below `bit` and differ above it (deep collisions).
std::vector<uint64_t> SharedLow(size_t n, int bit) {
    std::vector<uint64_t> v;
    for (uint64_t i = 0; i < n; ++i)
        v.push_back((0x0000A5A5A5A5A5A5ull & ((uint64_t(1) << bit) - 1)) | (i * 0x1357) << bit);
    for (auto &s : v)
        s &= 0xFFFFFFFFFFFFull;
    return v;
}

}  // namespace

TEST_F(LibIso15693, Inventory16FindsEveryTagOfTheField) {
    const FieldCase cases[] = {
        {"one tag", {0x0000DEADBEEFull}},
        {"two tags differing first in bit 20", {0x000000012345ull, 0x000000112345ull}},
        {"five random tags", RandomSerials(5, 7)},
        {"sixteen random tags", RandomSerials(16, 11)},
        {"sixteen tags sharing the low 40 bits", SharedLow(16, 40)},
        {"sixteen tags sharing the low 12 bits", SharedLow(16, 12)},
        {"sixteen tags with the same low nibble in every byte",
         {0x010101010101ull, 0x111111111111ull, 0x212121212121ull, 0x313131313131ull, 0x414141414141ull,
          0x515151515151ull, 0x616161616161ull, 0x717171717171ull, 0x818181818181ull, 0x919191919191ull,
          0xA1A1A1A1A1A1ull, 0xB1B1B1B1B1B1ull, 0xC1C1C1C1C1C1ull, 0xD1D1D1D1D1D1ull, 0xE1E1E1E1E1E1ull,
          0xF1F1F1F1F1F1ull}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reader.RemoveCard("all");
        std::set<Bytes> expected;
        for (uint64_t s : c.serials) {
            Insert(Uid(s));
            expected.insert(Uid(s));
        }
        ASSERT_EQ(expected.size(), c.serials.size());
        EXPECT_EQ(Inventory16(), expected);
    }
}

TEST_F(LibIso15693, Inventory16OfAnEmptyFieldAndOfQuietOrOtherAfiTags) {
    EXPECT_TRUE(Inventory16().empty());
    auto a = Insert(Uid(0x111111111111ull));
    auto b = Insert(Uid(0x222222222222ull));
    b->SetAfi(0x07);
    // The AFI flag (0x10) keeps tags of another family out; AFI 0 asks every family.
    EXPECT_EQ(Inventory16(0x16, 0x07), std::set<Bytes>{b->Uid()});
    EXPECT_EQ(Inventory16(0x16, 0x00).size(), 2u);
    ASSERT_EQ(CMD_ISO15693_Stay_Quiet(0, kHighRate, a->Uid().data()), 0);
    EXPECT_EQ(Inventory16(), std::set<Bytes>{b->Uid()});
    ASSERT_EQ(CMD_ISO15693_Reset_To_Ready(0, kAddressed, a->Uid().data()), 0);
    EXPECT_EQ(Inventory16().size(), 2u);
}

TEST_F(LibIso15693, ReadWriteLockAndTheAddressFlag) {
    auto a = Insert(Uid(0xA1A2A3A4A5A6ull));
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t out[254] = {};
    // One tag: non-addressed requests reach it, and the UID argument is not read.
    ASSERT_EQ(CMD_ISO15693_Write(0, kHighRate, 4, 2, nullptr, data), 0);
    ASSERT_EQ(CMD_ISO15693_Read(0, kHighRate, 4, 2, nullptr, out), 0);
    EXPECT_TRUE(std::equal(data, data + 8, out));

    auto b = Insert(Uid(0xB1B2B3B4B5B6ull));
    // Two tags answer a non-addressed read at once: the answers collide.
    EXPECT_EQ(CMD_ISO15693_Read(0, kHighRate, 4, 1, nullptr, out), 0x12);
    // Addressed: only the tag of that UID.
    ASSERT_EQ(CMD_ISO15693_Read(0, kAddressed, 4, 2, a->Uid().data(), out), 0);
    EXPECT_TRUE(std::equal(data, data + 8, out));
    ASSERT_EQ(CMD_ISO15693_Read(0, kAddressed, 4, 1, b->Uid().data(), out), 0);
    EXPECT_EQ(Bytes(out, out + 4), Bytes(4, 0));
    // An unknown UID gets no answer; a block beyond the tag's memory does not exist.
    const Bytes nobody = Uid(0x999999999999ull);
    EXPECT_EQ(CMD_ISO15693_Read(0, kAddressed, 0, 1, nobody.data(), out), 0x11);
    EXPECT_EQ(CMD_ISO15693_Read(0, kAddressed, 27, 2, a->Uid().data(), out), 0x1C);

    // Locks: a locked block refuses writes and reports its state.
    ASSERT_EQ(CMD_ISO15693_Lock_Block(0, kAddressed, 5, a->Uid().data()), 0);
    EXPECT_EQ(CMD_ISO15693_Lock_Block(0, kAddressed, 5, a->Uid().data()), 0x17);
    EXPECT_EQ(CMD_ISO15693_Write(0, kAddressed, 4, 2, a->Uid().data(), data), 0x17);
    EXPECT_EQ(CMD_ISO15693_Write(0, kAddressed, 4, 1, a->Uid().data(), data + 4), 0);  // block 4 is free
    ASSERT_EQ(CMD_ISO15693_GetMultipleBlockSecurity(0, kAddressed, 3, 4, a->Uid().data(), out), 0);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0, 0, 1, 0}));
    ASSERT_EQ(CMD_ISO15693_Write_AFI(0, kAddressed, 0x42, a->Uid().data()), 0);
    ASSERT_EQ(CMD_ISO15693_Lock_AFI(0, kAddressed, a->Uid().data()), 0);
    EXPECT_EQ(CMD_ISO15693_Write_AFI(0, kAddressed, 0x43, a->Uid().data()), 0x17);
    ASSERT_EQ(CMD_ISO15693_Write_DSFID(0, kAddressed, 0x99, a->Uid().data()), 0);
    ASSERT_EQ(CMD_ISO15693_Lock_DSFID(0, kAddressed, a->Uid().data()), 0);
    EXPECT_EQ(CMD_ISO15693_Write_DSFID(0, kAddressed, 0x98, a->Uid().data()), 0x17);
    ASSERT_EQ(CMD_ISO15693_GET_System_Information(0, kAddressed, a->Uid().data(), out), 0);
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(Bytes(out + 1, out + 9), a->Uid());
    EXPECT_EQ(out[9], 0x99);   // DSFID
    EXPECT_EQ(out[10], 0x42);  // AFI
    EXPECT_EQ(out[11], 27);    // blocks - 1

    // Selected state: the select flag reaches only the selected tag; selecting another tag moves
    // the first back to READY.
    ASSERT_EQ(CMD_ISO15693_Select(0, kAddressed, b->Uid().data()), 0);
    ASSERT_EQ(CMD_ISO15693_Read(0, kSelected, 4, 1, nullptr, out), 0);
    EXPECT_EQ(Bytes(out, out + 4), Bytes(4, 0));
    ASSERT_EQ(CMD_ISO15693_Select(0, kAddressed, a->Uid().data()), 0);
    ASSERT_EQ(CMD_ISO15693_Read(0, kSelected, 4, 1, nullptr, out), 0);
    EXPECT_EQ(Bytes(out, out + 4), Bytes(data + 4, data + 8));
    EXPECT_EQ(b->GetMode(), Iso15693Tag::Mode::Ready);
    // Quiet: a quiet tag ignores non-addressed requests, so the other one answers alone.
    ASSERT_EQ(CMD_ISO15693_Stay_Quiet(0, kHighRate, b->Uid().data()), 0);
    EXPECT_EQ(CMD_ISO15693_Read(0, kHighRate, 4, 1, nullptr, out), 0);
}

TEST_F(LibIso15693, SingleSlotInventoryAndGenericExchange) {
    auto a = Insert(Uid(0x0102030405A6ull));
    const uint8_t mask[8] = {};
    uint8_t out[254] = {};
    ASSERT_EQ(CMD_ISO15693_Inventory(0, 0x26, 0, 0, mask, out), 0);
    EXPECT_EQ(Bytes(out + 2, out + 10), a->Uid());
    Insert(Uid(0x0102030405B6ull));
    EXPECT_EQ(CMD_ISO15693_Inventory(0, 0x26, 0, 0, mask, out), 0x12);  // two answers in one slot
    // A mask of the first 8 UID bits picks one of them.
    const uint8_t mask8[8] = {0xA6};
    ASSERT_EQ(CMD_ISO15693_Inventory(0, 0x26, 0, 8, mask8, out), 0);
    EXPECT_EQ(Bytes(out + 2, out + 10), a->Uid());

    // Raw frame through the generic exchange: addressed read single block 0.
    uint8_t buf[255] = {kAddressed, 0x20};
    std::copy(a->Uid().begin(), a->Uid().end(), buf + 2);
    buf[10] = 0;
    ASSERT_EQ(CMD_ISO15693_Generic(0, 11, buf), 0);
    EXPECT_EQ(buf[0], 5);  // response flags and 4 bytes
    EXPECT_EQ(buf[1], 0x00);
}

TEST_F(LibIso15693, MydPagesThroughTheCustomCommand) {
    Bytes uid{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x05, 0xE0};
    auto t = Insert(uid, "myd");
    uint8_t page[254] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04};
    ASSERT_EQ(CMD_Myd_write(0, kAddressed, 3, uid.data(), page), 0);
    EXPECT_EQ(Bytes(page, page + 8), (Bytes{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4}));  // the page as written
    uint8_t out[254] = {};
    ASSERT_EQ(CMD_Myd_read(0, kHighRate, 3, nullptr, out), 0);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4}));
    EXPECT_EQ(Bytes(t->Raw(6).begin(), t->Raw(6).end()), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    // A locked block makes the card answer with its error flag: the library reports 17.
    t->LockBlock(7);
    EXPECT_EQ(CMD_Myd_write(0, kHighRate, 3, nullptr, page), 0x11);
    // A plain ISO 15693 tag of another manufacturer ignores the custom command.
    reader.RemoveCard("all");
    Insert(Uid(0x123456789ABCull));
    EXPECT_EQ(CMD_Myd_read(0, kHighRate, 0, nullptr, out), 0x11);
}
