// The host library's PN532, NFC, SAM and ISO 7816 commands against the virtual reader: firmware and
// status, the listing of the field's cards and exchanges with them, the reader's own target
// commands, peer-to-peer data between two virtual readers, and APDUs to the scripted SAM and
// contact cards.
#include <gtest/gtest.h>
#include <qxapi.h>

#include "link_env.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

class LibPn532 : public SerialLibTest {};

}  // namespace

TEST_F(LibPn532, ControllerListsAndExchangesWithTheCardsOfTheField) {
    uint8_t ic = 0, ver = 0, rev = 0, sup = 0;
    ASSERT_EQ(PN532_GetFirmwareVersion(0, &ic, &ver, &rev, &sup), 0);
    EXPECT_EQ((Bytes{ic, ver, rev, sup}), (Bytes{0x32, 0x01, 0x06, 0x07}));
    EXPECT_EQ(PN532_SAMConfiguration(0, 1, 0, 1), 0);
    EXPECT_EQ(PN532_SetParameters(0, 0x14), 0);
    const uint8_t on = 1;
    EXPECT_EQ(PN532_RFConfiguration(0, 1, &on), 0);

    uint8_t n = 0, data[254] = {}, len = 0;
    ASSERT_EQ(PN532_InListPassiveTarget(0, 1, 0, nullptr, 0, &n, data, &len), 0);
    EXPECT_EQ(n, 0);
    reader.AddCard(MakeCard({{"type", "ultralight"}, {"uid", "04A1B2C3D4E5F6"}}));
    reader.AddCard(MakeCard({{"type", "desfire"}, {"uid", "04112233445566"}}));
    ASSERT_EQ(PN532_InListPassiveTarget(0, 2, 0, nullptr, 0, &n, data, &len), 0);
    ASSERT_EQ(n, 2);
    // Target 1: Tg, SENS_RES, SEL_RES, NFCID length, NFCID.
    EXPECT_EQ(Bytes(data, data + 5), (Bytes{0x01, 0x00, 0x44, 0x00, 0x07}));
    EXPECT_EQ(Bytes(data + 5, data + 12), *FromHex("04A1B2C3D4E5F6"));
    // Target 2, the DESFire card, with its ATS behind the NFCID.
    EXPECT_EQ(Bytes(data + 12, data + 17), (Bytes{0x02, 0x03, 0x44, 0x20, 0x07}));
    EXPECT_EQ(data[24], 0x06);
    uint8_t count = 0, status[254];
    ASSERT_EQ(PN532_GetGeneralStatus(0, status, &count), 0);
    EXPECT_EQ(status[2], 2);  // targets

    // Exchange with target 1: Ultralight READ of page 0.
    const uint8_t read0[2] = {0x30, 0x00};
    ASSERT_EQ(PN532_InDataExchange(0, 1, read0, 2, data, &count), 0);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(data[0], 0x04);
    EXPECT_EQ(PN532_InDataExchange(0, 3, read0, 2, data, &count), 0x27);  // no such target
    EXPECT_EQ(PN532_InSelect(0, 1), 0);
    EXPECT_EQ(PN532_InDeselect(0, 1), 0);
    EXPECT_EQ(PN532_InRelease(0, 0), 0);
    EXPECT_EQ(PN532_InSelect(0, 1), 0x27);  // released

    // Generic block: GetFirmwareVersion.
    uint8_t block[254] = {0x02};
    len = 1;
    ASSERT_EQ(SLE_Generic_PN532(0, &len, block), 0);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(block[0], 0x32);

    // Peer commands find no other side: time-out in the PN532 status, or no initiator at all.
    const uint8_t nfcid3[10] = {};
    EXPECT_EQ(PN532_InJumpForDEP(0, 1, 2, nullptr, 0, nfcid3, 10, nullptr, 0, data, &count), 0x01);
    EXPECT_EQ(PN532_InJumpForPSL(0, 1, 2, nullptr, 0, nfcid3, 10, nullptr, 0, data, &count), 0x01);
    EXPECT_EQ(PN532_TgGetData(0, data, &count), 0x01);
    EXPECT_EQ(PN532_TgSetData(0, read0, 2), 0x01);
    uint8_t mode = 0;
    const uint8_t mifare[6] = {}, felica[18] = {};
    EXPECT_EQ(PN532_TgInitAsTarget(0, &mode, mifare, felica, nfcid3, 0, nullptr, 0, nullptr, data, &count), 0x11);
}

TEST_F(LibPn532, ReaderOwnTargetCommands) {
    reader.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "A1B2C3D4"}}));
    reader.AddCard(MakeCard({{"type", "mifare1k"}, {"uid", "11223344"}}));
    EXPECT_EQ(SetNFCState(0, 1), 0);
    uint8_t n = 0, len = 0, data[254] = {};
    ASSERT_EQ(PN_InListPassiveTarget(0, 0, 2, 0, 0, nullptr, &n, &len, data), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(len, 2 * 9);
    EXPECT_EQ(Bytes(data + 5, data + 9), *FromHex("A1B2C3D4"));
    ASSERT_EQ(PN_SelectTarget(0, 2), 0);
    EXPECT_EQ(reader.With([](ReaderState &s) { return ToHex(s.selected->Uid()); }), "11223344");
    EXPECT_EQ(PN_SelectTarget(0, 3), 0x11);
    // Only the UID asked for, as initiator data.
    const uint8_t uid[4] = {0x11, 0x22, 0x33, 0x44};
    ASSERT_EQ(PN_InListPassiveTarget(0, 0, 2, 0, 4, uid, &n, &len, data), 0);
    EXPECT_EQ(n, 1);
}

TEST_F(LibPn532, TransparentExchangeWithAndWithoutTimeoutByte) {
    reader.AddCard(MakeCard({{"type", "ultralight"}, {"uid", "04A1B2C3D4E5F6"}}));
    uint8_t atqa[2];
    ASSERT_EQ(MF_Request(0, 0, atqa), 0);
    uint8_t buf[254] = {0x93, 0x20}, len = 2;
    ASSERT_EQ(SLE_Generic(0, 0, &len, buf), 0);  // anticollision, no CRC
    EXPECT_EQ(len, 5);
    EXPECT_EQ(buf[0], 0x88);
    uint8_t sel[254] = {0x93, 0x70, 0x88, 0x04, 0xA1, 0xB2, uint8_t(0x88 ^ 0x04 ^ 0xA1 ^ 0xB2)};
    len = 7;
    ASSERT_EQ(SLE_GenericEx(0, 1, 20, &len, sel), 0);
    EXPECT_EQ(len, 1);
    EXPECT_EQ(sel[0], 0x04);  // UID not complete
    uint8_t sel2[254] = {0x95, 0x70, 0xC3, 0xD4, 0xE5, 0xF6, uint8_t(0xC3 ^ 0xD4 ^ 0xE5 ^ 0xF6)};
    len = 7;
    ASSERT_EQ(SLE_GenericEx(0, 1, 20, &len, sel2), 0);
    uint8_t read[254] = {0x30, 0x00};
    len = 2;
    ASSERT_EQ(SLE_GenericEx(0, 1, 20, &len, read), 0);
    EXPECT_EQ(len, 16);
    EXPECT_EQ(Bytes(read, read + 3), (Bytes{0x04, 0xA1, 0xB2}));
}

TEST(LibPeerToPeer, TwoReadersExchangeData) {
    Reader a, b;
    a.Configure({{"address", 1}});
    b.Configure({{"address", 2}});
    PtyLink link;
    link.Attach(a);
    link.Attach(b);
    link.Start();
    setenv("QXAPI_COM8", link.SlavePath().c_str(), 1);
    QX_SetCommunicationType(0);
    ASSERT_EQ(OpenComm("COM8", 115200), 0);
    uint8_t idA[10] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
    uint8_t idB[10] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9};
    const Bytes idAv(idA, idA + 10), idBv(idB, idB + 10);
    uint8_t data[254] = {'p', 'o', 'n', 'g'}, len = 4;
    // Reader 1 listens (nothing waiting yet), offering "pong".
    EXPECT_EQ(PN_ExchangeData(1, 1, 0, 5, idA, data, &len), 0x11);
    // Reader 2 sends "ping" and gets the listener's ID and offer back.
    uint8_t ping[254] = {'p', 'i', 'n', 'g'};
    len = 4;
    std::copy(idBv.begin(), idBv.end(), idB);
    ASSERT_EQ(PN_ExchangeData(2, 0, 0, 5, idB, ping, &len), 0);
    EXPECT_EQ(Bytes(idB, idB + 10), idAv);
    EXPECT_EQ(Bytes(ping, ping + len), (Bytes{'p', 'o', 'n', 'g'}));
    // Reader 1 takes the message: the sender's ID and "ping".
    std::copy(idAv.begin(), idAv.end(), idA);
    len = 0;
    ASSERT_EQ(PN_ExchangeData(1, 1, 0, 5, idA, data, &len), 0);
    EXPECT_EQ(Bytes(idA, idA + 10), idBv);
    EXPECT_EQ(Bytes(data, data + len), (Bytes{'p', 'i', 'n', 'g'}));
    CloseComm();
    link.Stop();
}

TEST_F(LibPn532, SamAndContactCardApdus) {
    reader.Configure({{"parts", {{"sam", {{"aids", {"A000000003"}}, {"script", {{"80CA9F7F00", "0102039000"}}}}}}}});
    uint8_t buf[254] = {};
    int32_t n = 0;
    uint8_t len = 0;
    // No answer to reset yet: the SAM does not talk.
    uint8_t apdu[254] = {0x00, 0x84, 0x00, 0x00, 0x08};
    len = 5;
    EXPECT_EQ(SAM_Generic(0, 0, &len, apdu), 0x09);
    ASSERT_EQ(AnswerToResetSAM(0, buf, &n), 0);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(buf[0], 0x3B);
    // GET CHALLENGE through the length-prefixed exchange.
    len = 5;
    ASSERT_EQ(SAM_Generic(0, 0, &len, apdu), 0);
    EXPECT_EQ(len, 10);
    EXPECT_EQ(Bytes(apdu + 8, apdu + 10), (Bytes{0x90, 0x00}));
    // SELECT by name: a known and an unknown application; a scripted answer.
    uint8_t select[254] = {0x00, 0xA4, 0x04, 0x00, 0x05, 0xA0, 0x00, 0x00, 0x00, 0x03};
    len = 10;
    ASSERT_EQ(SLE_Generic_SAM(0, &len, select), 0);
    EXPECT_EQ(Bytes(select, select + len), (Bytes{0x90, 0x00}));
    uint8_t other[254] = {0x00, 0xA4, 0x04, 0x00, 0x02, 0xD2, 0x76};
    len = 7;
    ASSERT_EQ(SLE_Generic_SAM(0, &len, other), 0);
    EXPECT_EQ(Bytes(other, other + len), (Bytes{0x6A, 0x82}));
    uint8_t scripted[254] = {0x80, 0xCA, 0x9F, 0x7F, 0x00};
    len = 5;
    ASSERT_EQ(SAM_Generic(0, 0, &len, scripted), 0);
    EXPECT_EQ(Bytes(scripted, scripted + len), *FromHex("0102039000"));

    // The contact slot (selector 0): ATR, capacity, APDUs.
    int32_t alen = 0;
    EXPECT_EQ(ISO7816_ATR(0, 0, buf, &alen, 10), 8);
    EXPECT_EQ(alen, 20);
    ASSERT_EQ(ISO7816_ATR(0, 0, buf, &alen, 254), 0);
    const uint8_t mf[7] = {0x00, 0xA4, 0x00, 0x00, 0x02, 0x3F, 0x00};
    int32_t rlen = 0;
    ASSERT_EQ(ISO7816_APDU_Exchange(0, 0, mf, 7, buf, &rlen, 254), 0);
    EXPECT_EQ(Bytes(buf, buf + rlen), (Bytes{0x90, 0x00}));
    const uint8_t unknown[4] = {0x00, 0xEE, 0x00, 0x00};
    ASSERT_EQ(ISO7816_APDU_Exchange(0, 0, unknown, 4, buf, &rlen, 254), 0);
    EXPECT_EQ(Bytes(buf, buf + rlen), (Bytes{0x6D, 0x00}));
    reader.Configure({{"parts", {{"iso7816", {{"present", false}}}}}});
    EXPECT_EQ(ISO7816_ATR(0, 0, buf, &alen, 254), 0x11);
}
