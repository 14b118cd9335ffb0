// libifdqx.so as pcscd drives it, called through its IFD handler exports against an in-process
// virtual reader on a pseudo-terminal: presence, card changes, power, the pseudo-APDUs, a MIFARE
// authentication that survives the presence check, a card taken away while in use, short ATSs and
// short answers, buffers too small, the ISO 7816 slot.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cards/iso14443_4.h"
#include "cards/registry.h"
#include "links/pty_link.h"
#include "links/udp_link.h"
#include "reader.h"
#include "support/frames.h"

extern "C" {
#include <ifdhandler.h>
}

namespace {

using qxtest::Hex;

// An ISO 14443-4 card that answers every APDU with one byte: no status word.
class OneByteCard : public qxsim::Layer4Card {
public:
    OneByteCard() : Layer4Card(qxsim::Bytes{0x08, 0x11, 0x22, 0x33}) {}
    std::string Type() const override { return "iso14443-4"; }
    std::array<uint8_t, 2> Atqa() const override { return {0x04, 0x00}; }
    uint8_t FinalSak() const override { return 0x20; }
    qxsim::Bytes Ats() const override { return {0x02, 0x00}; }

protected:
    std::optional<qxsim::CardAnswer> Exchange(const qxsim::Bytes &, bool) override { return qxsim::CardAnswer{{0x90}}; }
};
using qxtest::ToHex;

// The exports, found in the shared object as pcscd finds them.
struct Driver {
    void *so = nullptr;
    RESPONSECODE (*create)(DWORD, LPSTR) = nullptr;
    RESPONSECODE (*close)(DWORD) = nullptr;
    RESPONSECODE (*presence)(DWORD) = nullptr;
    RESPONSECODE (*power)(DWORD, DWORD, PUCHAR, PDWORD) = nullptr;
    RESPONSECODE (*transmit)(DWORD, SCARD_IO_HEADER, PUCHAR, DWORD, PUCHAR, PDWORD, PSCARD_IO_HEADER) = nullptr;
    RESPONSECODE (*capabilities)(DWORD, DWORD, PDWORD, PUCHAR) = nullptr;

    Driver() {
        so = dlopen(QX_IFD_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!so)
            return;
        create = reinterpret_cast<decltype(create)>(dlsym(so, "IFDHCreateChannelByName"));
        close = reinterpret_cast<decltype(close)>(dlsym(so, "IFDHCloseChannel"));
        presence = reinterpret_cast<decltype(presence)>(dlsym(so, "IFDHICCPresence"));
        power = reinterpret_cast<decltype(power)>(dlsym(so, "IFDHPowerICC"));
        transmit = reinterpret_cast<decltype(transmit)>(dlsym(so, "IFDHTransmitToICC"));
        capabilities = reinterpret_cast<decltype(capabilities)>(dlsym(so, "IFDHGetCapabilities"));
    }
};

Driver &Ifd() {
    static Driver d;
    return d;
}

class IfdHandlerSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ifd().so) << dlerror();
        reader.Configure(nlohmann::json::parse(
            R"({"parts": {"iso7816": {"present": true, "atr": "3B021450", "script": {"80CA9F7F00": "01029000"}}}})"));
        link.Attach(reader);
        link.Start();
        std::string name = link.SlavePath() + ":contact=0";
        ASSERT_EQ(Ifd().create(0, name.data()), IFD_SUCCESS);
    }
    void TearDown() override {
        Ifd().close(0);
        link.Stop();
    }
    void Insert(const char *type, const char *uid, const char *name = "c") {
        reader.AddCard(qxsim::MakeCard({{"type", type}, {"uid", uid}}), name);
    }
    // A slot whose card an operation found gone stays empty for 900 ms.
    static void WaitOutTheEmptySlot() { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); }
    std::string PowerUp(DWORD lun = 0) {
        UCHAR atr[MAX_ATR_SIZE] = {};
        DWORD length = sizeof atr;
        if (Ifd().power(lun, IFD_POWER_UP, atr, &length) != IFD_SUCCESS)
            return "power up failed";
        return ToHex(qxtest::Bytes(atr, atr + length));
    }
    std::string Send(const char *apdu, DWORD capacity = 258, DWORD lun = 0) {
        qxtest::Bytes tx = Hex(apdu);
        UCHAR rx[300] = {};
        DWORD length = capacity;
        SCARD_IO_HEADER pci{SCARD_PROTOCOL_T1, sizeof pci}, recv{};
        RESPONSECODE r = Ifd().transmit(lun, pci, tx.data(), DWORD(tx.size()), rx, &length, &recv);
        if (r != IFD_SUCCESS)
            return "error " + std::to_string(r);
        return ToHex(qxtest::Bytes(rx, rx + length));
    }
    qxsim::Reader reader;
    qxsim::PtyLink link;
};

TEST_F(IfdHandlerSim, PresencePowerAndACardThatChanges) {
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_NOT_PRESENT);
    EXPECT_EQ(PowerUp(), "power up failed");
    Insert("mifare1k", "A1B2C3D4", "a");
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_PRESENT);
    // Another card in the same place between two polls: reported gone once, then present.
    reader.RemoveCard("a");
    Insert("mifare1k", "11223344", "b");
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_NOT_PRESENT);
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_PRESENT);
    EXPECT_EQ(PowerUp(), "3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A");
    EXPECT_EQ(Send("FF CA 00 00 00"), "11 22 33 44 90 00");
    EXPECT_EQ(Send("FF CA 00 00 00", 5), "error " + std::to_string(IFD_ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(Send("00 A4 04 00 00"), "6A 81");  // a storage card takes only the pseudo-APDUs
}

TEST_F(IfdHandlerSim, AuthenticationSurvivesThePresenceCheck) {
    Insert("mifare1k", "A1B2C3D4");
    ASSERT_EQ(PowerUp(), "3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A");
    EXPECT_EQ(Send("FF 82 00 00 06 FF FF FF FF FF FF"), "90 00");
    EXPECT_EQ(Send("FF 86 00 00 05 01 00 04 60 00"), "90 00");
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));  // idle long enough to be checked
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_PRESENT);
    EXPECT_EQ(Send("FF D6 00 05 10 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"), "90 00");
    EXPECT_EQ(Send("FF B0 00 05 10"), "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 90 00");
    reader.RemoveCard("c");
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_NOT_PRESENT);
    EXPECT_EQ(Send("FF CA 00 00 00"), "error " + std::to_string(IFD_ICC_NOT_PRESENT));
}

TEST_F(IfdHandlerSim, ACardTakenAwayInUseIsNoticedAtOnce) {
    const std::string gone = "error " + std::to_string(IFD_ICC_NOT_PRESENT);
    // Get data answers only for a card that is still there.
    Insert("mifare1k", "A1B2C3D4");
    ASSERT_EQ(PowerUp(), "3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A");
    EXPECT_EQ(Send("FF CA 00 00 00"), "A1 B2 C3 D4 90 00");
    reader.RemoveCard("c");
    EXPECT_EQ(Send("FF CA 00 00 00"), gone);
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_NOT_PRESENT);
    WaitOutTheEmptySlot();

    // A read that gets no answer looks for the card: the APDU fails as removed, and so does the
    // presence poll right after it, busy as the card was.
    Insert("mifare1k", "A1B2C3D4");
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_PRESENT);
    ASSERT_EQ(PowerUp(), "3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A");
    EXPECT_EQ(Send("FF 82 00 00 06 FF FF FF FF FF FF"), "90 00");
    EXPECT_EQ(Send("FF 86 00 00 05 01 00 04 60 00"), "90 00");
    EXPECT_EQ(Send("FF B0 00 04 10"), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 90 00");
    reader.RemoveCard("c");
    EXPECT_EQ(Send("FF B0 00 04 10"), gone);
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_NOT_PRESENT);
    EXPECT_EQ(Send("FF 86 00 00 05 01 00 04 60 00"), gone);
    WaitOutTheEmptySlot();

    // An authentication that fails does the same. The slot stays empty for a while even when the
    // card is back at once: every poll of pcscd's for the next two learns of the removal.
    Insert("mifare1k", "A1B2C3D4");
    ASSERT_EQ(PowerUp(), "3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A");
    reader.RemoveCard("c");
    EXPECT_EQ(Send("FF 86 00 00 05 01 00 04 60 00"), gone);
    Insert("mifare1k", "A1B2C3D4");
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_NOT_PRESENT);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_NOT_PRESENT);
    WaitOutTheEmptySlot();
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_PRESENT);
}

TEST_F(IfdHandlerSim, ShortAtsAndAnswersWithoutStatusWord) {
    // ATSs shorter than 6 bytes whose length byte agrees: no historical bytes, the ATR says so.
    for (const char *ats : {"0578807002", "0200", "01"}) {
        SCOPED_TRACE(ats);
        reader.AddCard(qxsim::MakeCard({{"type", "iso14443-4"}, {"uid", "08A1B2C3"}, {"ats", ats}}), "s");
        EXPECT_EQ(PowerUp(), "3B 80 80 01 01");
        EXPECT_EQ(Send("00 A4 04 00 00"), "6D 00");
        Ifd().power(0, IFD_POWER_DOWN, nullptr, nullptr);
        reader.RemoveCard("s");
    }
    reader.AddCard(std::make_shared<OneByteCard>(), "one");
    ASSERT_EQ(PowerUp(), "3B 80 80 01 01");
    EXPECT_EQ(Send("00 A4 04 00 00"), "error " + std::to_string(IFD_COMMUNICATION_ERROR));
}

TEST_F(IfdHandlerSim, Iso14443_4CardAndTheContactSlot) {
    Insert("desfire", "04112233445566");
    ASSERT_EQ(PowerUp(), "3B 81 80 01 80 80");
    EXPECT_EQ(Send("90 60 00 00 00").substr(21), "91 AF");
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    EXPECT_EQ(Ifd().presence(0), IFD_ICC_PRESENT);  // R(NAK) presence check: the card keeps its state
    EXPECT_EQ(Send("90 AF 00 00 00").substr(21), "91 AF");

    UCHAR slots = 0;
    DWORD length = 1;
    ASSERT_EQ(Ifd().capabilities(0, TAG_IFD_SLOTS_NUMBER, &length, &slots), IFD_SUCCESS);
    EXPECT_EQ(slots, 2);
    EXPECT_EQ(Ifd().presence(1), IFD_ICC_PRESENT);
    EXPECT_EQ(PowerUp(1), "3B 02 14 50");
    EXPECT_EQ(Send("80 CA 9F 7F 00", 258, 1), "01 02 90 00");
}

}  // namespace

namespace {

// Three readers in the driver at once, each on a link of its own (two pseudo-terminals and UDP): a
// card is seen only on the reader whose field holds it.
TEST_F(IfdHandlerSim, SeveralReadersEachWithItsOwnCards) {
    qxsim::Reader second, third;
    qxsim::PtyLink secondLink;
    qxsim::UdpLink thirdLink("127.0.0.1", 0);
    secondLink.Attach(second);
    secondLink.Start();
    thirdLink.Attach(third);
    thirdLink.Start();
    const DWORD secondLun = 1 << 16, thirdLun = 2 << 16;
    std::string secondName = secondLink.SlavePath() + ":baud=115200";
    std::string thirdName = "udp:127.0.0.1:" + std::to_string(thirdLink.Port());
    ASSERT_EQ(Ifd().create(secondLun, secondName.data()), IFD_SUCCESS);
    ASSERT_EQ(Ifd().create(thirdLun, thirdName.data()), IFD_SUCCESS);

    const DWORD luns[] = {0, secondLun, thirdLun};
    qxsim::Reader *fields[] = {&reader, &second, &third};
    const char *uids[] = {"A1B2C3D4", "11223344", "55667788"};
    const char *answers[] = {"A1 B2 C3 D4 90 00", "11 22 33 44 90 00", "55 66 77 88 90 00"};
    for (int card = 0; card < 3; ++card) {
        SCOPED_TRACE(card);
        fields[card]->AddCard(qxsim::MakeCard({{"type", "mifare1k"}, {"uid", uids[card]}}), "c");
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(Ifd().presence(luns[slot]), slot == card ? IFD_ICC_PRESENT : IFD_ICC_NOT_PRESENT) << slot;
        EXPECT_EQ(PowerUp(luns[card]), "3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A");
        EXPECT_EQ(Send("FF CA 00 00 00", 258, luns[card]), answers[card]);
        Ifd().power(luns[card], IFD_POWER_DOWN, nullptr, nullptr);
        fields[card]->RemoveCard("c");
    }
    // A channel closes alone: the others keep their links.
    EXPECT_EQ(Ifd().close(secondLun), IFD_SUCCESS);
    third.AddCard(qxsim::MakeCard({{"type", "mifare1k"}, {"uid", uids[2]}}), "c");
    EXPECT_EQ(Ifd().presence(thirdLun), IFD_ICC_PRESENT);
    EXPECT_EQ(Ifd().presence(secondLun), IFD_COMMUNICATION_ERROR);
    EXPECT_EQ(Ifd().close(thirdLun), IFD_SUCCESS);
    secondLink.Stop();
    thirdLink.Stop();
}

}  // namespace
