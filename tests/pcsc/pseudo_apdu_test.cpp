// The PC/SC pseudo-APDUs against a fake MIFARE card that records what reaches it.
#include "core/pseudo_apdu.h"

#include <gtest/gtest.h>

#include <map>

#include "support/frames.h"

namespace qxpcsc {
namespace {

using qxtest::Hex;
using qxtest::ToHex;

// Sector 1 (blocks 4-7) opens with key A FF..FF; block 6 refuses reading, block 7 is the trailer.
class FakeMifare : public StorageCard {
public:
    CardOp Authenticate(uint8_t block, uint8_t keyType, const MifareKey &key) override {
        calls.push_back("auth " + std::to_string(block));
        // The open sector is forgotten before the key is checked, so a failed attempt closes a
        // sector that was open before.
        authenticated_sector = -1;
        // Integer division picks the sector: blocks 4-7 give 1 and pass, while block 8 gives 2 and
        // fails even with the right key.
        if (keyType != 0x60 || key != MifareKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF} || block / 4 != 1)
            return CardOp::AuthFailed;
        authenticated_sector = 1;
        return CardOp::Ok;
    }
    CardOp Read(uint8_t block, uint8_t count, Bytes *out) override {
        // Recorded before the outcome is known, so refused and failed reads show up in calls too.
        calls.push_back("read " + std::to_string(block) + "x" + std::to_string(count));
        // Failed stands for no answer at all, which the tests see as 63 00; Refused below becomes
        // 69 82.
        if (gone)
            return CardOp::Failed;
        out->clear();
        for (int b = block; b < block + count; ++b) {
            if (b / 4 != authenticated_sector || b == 6)
                return CardOp::Refused;
            Bytes &m = memory[b];
            // resize fills only the bytes it adds: block 4 when never written reads as sixteen
            // 04s, while a block that Write has stored keeps its data.
            m.resize(16, uint8_t(b));
            out->insert(out->end(), m.begin(), m.end());
        }
        return CardOp::Ok;
    }
    CardOp Write(uint8_t block, const Bytes &data) override {
        calls.push_back("write " + std::to_string(block) + ":" + std::to_string(data.size()));
        if (block / 4 != authenticated_sector)
            return CardOp::Refused;
        // Data comes in whole 16-byte blocks: 32 bytes for block 4 would fill blocks 4 and 5. A
        // shorter last piece would run past the end.
        for (size_t i = 0; i < data.size(); i += 16)
            memory[block + int(i / 16)] = Bytes(data.begin() + long(i), data.begin() + long(i + 16));
        return CardOp::Ok;
    }
    std::vector<std::string> calls;
    std::map<int, Bytes> memory;
    int authenticated_sector = -1;
    bool gone = false;
};

// GoogleTest builds a new fixture for each test, so loaded keys, recorded calls and the open
// sector do not carry over. A view changed inside a test stays changed until that test ends.
struct PseudoApduTest : ::testing::Test {
    std::string Send(const char *apdu) { return ToHex(pseudo.Handle(Hex(apdu), view, &card)); }
    PseudoApdus pseudo;
    FakeMifare card;
    CardView view{CardKind::MifareClassic1K, Hex("A1 B2 C3 D4"), std::nullopt};
};

TEST_F(PseudoApduTest, GetData) {
    EXPECT_EQ(Send("FF CA 00 00 00"), "A1 B2 C3 D4 90 00");
    EXPECT_EQ(Send("FF CA 00 00"), "A1 B2 C3 D4 90 00");
    EXPECT_EQ(Send("FF CA 00 00 04"), "A1 B2 C3 D4 90 00");
    // Le 2 is less than the 4 UID bytes, so no data comes back and SW2 names the right length. Le
    // 8 below is more than there is: the data comes with the warning 62 82.
    EXPECT_EQ(Send("FF CA 00 00 02"), "6C 04");
    EXPECT_EQ(Send("FF CA 00 00 08"), "A1 B2 C3 D4 62 82");
    EXPECT_EQ(Send("FF CA 01 00 00"), "6A 81");  // a storage card has no historical bytes
    EXPECT_EQ(Send("FF CA 02 00 00"), "6B 00");
    EXPECT_EQ(Send("FF CA 00 01 00"), "6B 00");
    view = {CardKind::Iso14443_4, Hex("04 11 22 33 44 55 66"), Hex("80")};
    EXPECT_EQ(Send("FF CA 00 00 00"), "04 11 22 33 44 55 66 90 00");
    EXPECT_EQ(Send("FF CA 01 00 00"), "80 90 00");
    // UID and historical bytes come out of the view, so not one of these requests may reach the
    // card.
    EXPECT_TRUE(card.calls.empty());
}

TEST_F(PseudoApduTest, LoadKeyAuthenticateReadUpdate) {
    EXPECT_EQ(Send("FF 86 00 00 05 01 00 04 60 00"), "69 88");  // no key loaded yet
    EXPECT_EQ(Send("FF 82 00 00 06 FF FF FF FF FF FF"), "90 00");
    // Key number 1 gets a wrong key on purpose, next to the good one in number 0; the failing
    // authentication below picks it.
    EXPECT_EQ(Send("FF 82 00 01 06 00 00 00 00 00 00"), "90 00");
    EXPECT_EQ(Send("FF 86 00 00 05 01 00 04 60 00"), "90 00");
    EXPECT_EQ(Send("FF B0 00 04 10"), "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 90 00");
    EXPECT_EQ(Send("FF D6 00 05 10 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"), "90 00");
    // Le 00 asks for one whole block here, recorded below as "read 5x1", and the data shows that
    // the update was stored.
    EXPECT_EQ(Send("FF B0 00 05 00"), "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 90 00");
    EXPECT_EQ(Send("FF B0 00 06 10"), "69 82");                 // access conditions
    EXPECT_EQ(Send("FF B0 00 08 10"), "69 82");                 // another sector
    // This failure also closes sector 1 in the fake card, so the reads further down need the
    // authentication that follows.
    EXPECT_EQ(Send("FF 86 00 00 05 01 00 08 60 01"), "63 00");  // wrong key
    EXPECT_EQ(Send("FF 88 00 04 60 00"), "90 00");              // the older form
    // Le 20 is 32 bytes, fetched as two blocks in one read. Each byte prints as two digits and a
    // space, 96 characters, and "90 00" adds 5.
    EXPECT_EQ(Send("FF B0 00 04 20").size(), std::string("90 00").size() + 32 * 3);
    card.gone = true;
    EXPECT_EQ(Send("FF B0 00 04 10"), "63 00");
    // The first authentication is missing from the list because it stopped at the empty key store.
    // Blocks 6 and 8 are in it: the card itself refuses those, not the APDU handler.
    EXPECT_EQ(card.calls, (std::vector<std::string>{"auth 4", "read 4x1", "write 5:16", "read 5x1", "read 6x1",
                                                    "read 8x1", "auth 8", "auth 4", "read 4x2", "read 4x1"}));
}

TEST_F(PseudoApduTest, RefusedBeforeTheCard) {
    struct Case {
        const char *apdu;
        const char *sw;
    };
    // All rows share one key store and no row loads a key successfully, so the authentication of
    // block 64 (hex 40) finds number 0 empty and answers 69 88. In the read that runs past the
    // end, hex 3F is block 63, the last one, and 32 bytes would also need block 64.
    const Case cases[] = {
        {"FF 82 00 00 05 FF FF FF FF FF", "67 00"},     // a key is 6 bytes
        {"FF 82 20 00 06 FF FF FF FF FF FF", "69 87"},  // no non-volatile key store
        {"FF 82 80 00 06 FF FF FF FF FF FF", "69 83"},  // no reader keys
        {"FF 82 40 00 06 FF FF FF FF FF FF", "69 85"},  // no secured transmission
        {"FF 82 01 00 06 FF FF FF FF FF FF", "6B 00"},  // reserved bits
        {"FF 82 00 02 06 FF FF FF FF FF FF", "69 88"},  // key numbers 0 and 1
        {"FF 86 00 00 05 02 00 04 60 00", "6B 00"},     // version 2 of the data
        {"FF 86 00 00 05 01 00 04 62 00", "6B 00"},     // key type
        {"FF 86 00 00 04 01 00 04 60", "67 00"},
        {"FF 86 00 00 05 01 00 40 60 00", "69 88"},  // slot 0 not loaded in this case table
        {"FF B0 00 40 10", "6B 00"},                 // block 64 of a 1K card
        {"FF B0 00 04 11", "6C 10"},
        {"FF B0 00 3F 20", "6B 00"},  // runs past the last block
        {"FF D6 00 04 08 00 00 00 00 00 00 00 00", "67 00"},
        {"FF D6 00 04", "67 00"},
        {"FF 00 00 00 00", "6D 00"},
        {"FF B0 00 04 05 00", "67 00"},  // Lc without Le data
    };
    for (const Case &c : cases)
        EXPECT_EQ(Send(c.apdu), c.sw) << c.apdu;
    EXPECT_TRUE(card.calls.empty());
}

TEST_F(PseudoApduTest, CardsWithoutTheOperation) {
    view = {CardKind::Iso14443_4, Hex("04 11 22 33 44 55 66"), Hex("80")};
    // A null card means there are no storage operations to call, so reading, updating and
    // authenticating must answer 6A 81 without touching the pointer.
    EXPECT_EQ(ToHex(pseudo.Handle(Hex("FF B0 00 04 10"), view, nullptr)), "6A 81");
    EXPECT_EQ(ToHex(pseudo.Handle(Hex("FF D6 00 04 04 00 00 00 00"), view, nullptr)), "6A 81");
    EXPECT_EQ(Send("FF 82 00 00 06 FF FF FF FF FF FF"), "90 00");  // the key store is the driver's
    EXPECT_EQ(ToHex(pseudo.Handle(Hex("FF 86 00 00 05 01 00 04 60 00"), view, nullptr)), "6A 81");
    view = {CardKind::Ultralight, Hex("04 A1 B2 C3 D4 E5 F6"), std::nullopt};
    // Key 0 was loaded above and Send passes a card, so the refusal can only come from the card
    // kind in the view.
    EXPECT_EQ(Send("FF 86 00 00 05 01 00 04 60 00"), "6A 81");  // no MIFARE authentication
}

TEST_F(PseudoApduTest, UltralightPages) {
    struct Ultralight : StorageCard {
        CardOp Authenticate(uint8_t, uint8_t, const MifareKey &) override { return CardOp::Failed; }
        CardOp Read(uint8_t page, uint8_t, Bytes *out) override {
            // Gives 16 bytes whatever count was asked, so the handler has to cut the answer down
            // to Le: 4 bytes for Le 04.
            out->assign(16, page);
            return CardOp::Ok;
        }
        CardOp Write(uint8_t page, const Bytes &data) override {
            written.push_back(page);
            // Takes one 4-byte page at a time, so the 8-byte update below succeeds only when the
            // handler splits it into two writes.
            return data.size() == 4 ? CardOp::Ok : CardOp::Failed;
        }
        std::vector<int> written;
    } ul;
    view = {CardKind::Ultralight, Hex("04 A1 B2 C3 D4 E5 F6"), std::nullopt};
    auto send = [&](const char *apdu) { return ToHex(pseudo.Handle(Hex(apdu), view, &ul)); };
    EXPECT_EQ(send("FF B0 00 04 04"), "04 04 04 04 90 00");
    EXPECT_EQ(send("FF B0 00 04 00"), ToHex(Bytes(16, 4)) + " 90 00");
    EXPECT_EQ(send("FF B0 00 04 11"), "6C 10");
    EXPECT_EQ(send("FF B0 00 10 04"), "6B 00");
    EXPECT_EQ(send("FF D6 00 04 08 01 02 03 04 05 06 07 08"), "90 00");
    EXPECT_EQ(send("FF D6 00 01 04 01 02 03 04"), "6B 00");  // the serial-number pages
    // Page 15 alone would fit, but 8 bytes also need page 16. The whole update is refused before
    // its first write, which is why 15 is not in the written list.
    EXPECT_EQ(send("FF D6 00 0F 08 01 02 03 04 05 06 07 08"), "6B 00");
    EXPECT_EQ(send("FF D6 00 04 03 01 02 03"), "67 00");
    EXPECT_EQ(ul.written, (std::vector<int>{4, 5}));
}

}  // namespace
}  // namespace qxpcsc
