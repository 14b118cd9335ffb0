// The Type 4 mapping against an in-memory DESFire EV1 that answers the ISO 7816-4 commands and the
// wrapped native frames: format's application and files with their ISO names, the CC, reads and
// writes in parts of MLe and MLc with the message length written last, the refusals before any
// write, and the layout of earlier versions (AID EEEE10, files by number).
#include <gtest/gtest.h>

#include <map>

#include "ndef/tags/type4.h"

namespace {

using ndef::Bytes;
using ndef::Code;
using ndef::Type4Mapping;

// Offers the same files by two routes: the native calls, which use file numbers, and Transceive,
// which takes APDUs. Both work on the application in selected, and both log accepted writes in
// writes. Only READ BINARY adds to reads, so an empty reads shows that reading went the native
// way.
class FakeDesfire : public ndef::DesfireAccess {
public:
    struct File {
        uint16_t isoId = 0;
        uint16_t access = 0;
        Bytes data;
    };
    struct App {
        uint16_t fid = 0;
        Bytes dfName;
        std::map<uint8_t, File> files;
    };
    std::map<uint32_t, App> apps;
    uint32_t selected = 0;
    int ef = -1;                                       // the file an ISO SELECT chose
    std::vector<std::pair<uint8_t, uint32_t>> writes;  // file, offset
    std::vector<size_t> reads;                         // lengths asked for by READ BINARY
    int32_t freeBytes = 4096;

    // AID 0 stands for the card itself and is always there; another one must exist in apps.
    int32_t SelectApplication(uint32_t aid) override {
        if (aid != 0 && !apps.count(aid))
            return 0xA0;
        selected = aid;
        return 0;
    }
    int32_t Authenticate(uint8_t, const uint8_t *) override { return 0; }
    int32_t ReadData(uint8_t file, uint32_t offset, uint32_t length, Bytes *out) override {
        const Bytes &f = apps[selected].files.at(file).data;
        // The refusal comes before anything is copied; in WriteData it also comes before the log
        // entry, so writes holds accepted writes only.
        if (offset + length > f.size())
            return 0xBE;
        out->assign(f.begin() + offset, f.begin() + offset + length);
        return 0;
    }
    int32_t WriteData(uint8_t file, uint32_t offset, const Bytes &data) override {
        Bytes &f = apps[selected].files.at(file).data;
        if (offset + data.size() > f.size())
            return 0xBE;
        writes.emplace_back(file, offset);
        std::copy(data.begin(), data.end(), f.begin() + offset);
        return 0;
    }
    int32_t FreeMemory(int32_t *bytes) override {
        *bytes = freeBytes;
        return 0;
    }
    int32_t Transceive(const Bytes &c, Bytes *answer) override {
        *answer = Apdu(c);
        return 0;
    }
    // operator[] creates what it does not find, so call this only once the application and file 2
    // exist.
    Bytes &Ndef() { return apps[Type4Mapping::kAid].files[2].data; }

private:
    // Reads n bytes with the lowest first, as the native frames send them: 10 E1 gives E110. The
    // ISO commands put the high byte first and are decoded separately.
    static uint32_t Le(const Bytes &c, size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | c[at + i];
        return v;
    }
    Bytes Apdu(const Bytes &c) {
        // In a command of just five bytes the last one is the expected answer length, not a body
        // length, so the body stays empty.
        const Bytes body(c.begin() + 5, c.begin() + 5 + (c.size() > 5 ? c[4] : 0));
        const uint32_t offset = uint32_t(c[2] << 8 | c[3]);
        // Create application: AID in bytes 0 to 2, key settings in 3 and 4, ISO file id in 5 and
        // 6, and the DF name to the end.
        if (c[0] == 0x90 && c[1] == 0xCA) {
            App &app = apps[Le(body, 0, 3)];
            EXPECT_EQ(body[4], 0x21);  // one DES key, ISO names
            app.fid = uint16_t(Le(body, 5, 2));
            app.dfName.assign(body.begin() + 7, body.end());
            return {0x91, 0x00};
        }
        // Create file: number, ISO id, one byte not looked at here, access rights, then a
        // three-byte size. The file goes into the selected application, so that must be selected
        // first, and it starts out filled with zeros.
        if (c[0] == 0x90 && c[1] == 0xCD) {
            apps[selected].files[body[0]] = {uint16_t(Le(body, 1, 2)), uint16_t(Le(body, 4, 2)),
                                             Bytes(Le(body, 6, 3), 0)};
            return {0x91, 0x00};
        }
        // Selection by DF name. It also drops the chosen file, so a driver has to select one again
        // before reading.
        if (c[1] == 0xA4 && c[2] == 0x04) {
            for (auto &[aid, app] : apps)
                if (app.dfName == body) {
                    selected = aid;
                    ef = -1;
                    return {0x90, 0x00};
                }
            return {0x6A, 0x82};
        }
        if (c[1] == 0xA4) {
            for (auto &[no, f] : apps[selected].files)
                if (f.isoId == uint16_t(body[0] << 8 | body[1])) {
                    ef = no;
                    return {0x90, 0x00};
                }
            return {0x6A, 0x82};
        }
        // Any other command works on the chosen file. With none chosen, ef is -1, which becomes
        // 255, and at() throws instead of quietly using some file.
        Bytes &f = apps[selected].files.at(uint8_t(ef)).data;
        if (c[1] == 0xB0) {
            reads.push_back(c[4]);
            Bytes out(f.begin() + offset, f.begin() + offset + c[4]);
            out.insert(out.end(), {0x90, 0x00});
            return out;
        }
        // What is not READ BINARY is taken for UPDATE BINARY and logged like a native write.
        writes.emplace_back(uint8_t(ef), offset);
        std::copy(body.begin(), body.end(), f.begin() + offset);
        return {0x90, 0x00};
    }
};

TEST(NdefType4, FormatCreatesTheIsoNamedLayoutAndWritesInPartsWithTheLengthLast) {
    FakeDesfire card;
    Type4Mapping tag(card);
    EXPECT_EQ(tag.Read().code, Code::kNoNdef);
    std::vector<std::string> notes;
    ASSERT_TRUE(tag.Format({}, &notes));
    const auto &app = card.apps.at(0x000001);
    EXPECT_EQ(app.fid, 0xE110);
    EXPECT_EQ(app.dfName, (Bytes{0xD2, 0x76, 0x00, 0x00, 0x85, 0x01, 0x01}));
    ASSERT_EQ(app.files.size(), 2u);
    EXPECT_EQ(app.files.at(1).isoId, 0xE103);
    // One nibble each for read, write, read-and-write and change: E is free, 0 is key 0. The CC
    // can be read freely but written only with the key, while file 2 below is free to read and
    // write.
    EXPECT_EQ(app.files.at(1).access, 0xE000);
    // 15 bytes of CC: mapping version 2.0, MLe 003B = 59, MLc 0034 = 52, then the control TLV with
    // file E104, size 0800 = 2048 and free read and write access. The size must agree with file 2.
    EXPECT_EQ(app.files.at(1).data,
              (Bytes{0x00, 0x0F, 0x20, 0x00, 0x3B, 0x00, 0x34, 0x04, 0x06, 0xE1, 0x04, 0x08, 0x00, 0x00, 0x00}));
    EXPECT_EQ(app.files.at(2).isoId, 0xE104);
    EXPECT_EQ(app.files.at(2).access, 0xEEE0);
    EXPECT_EQ(app.files.at(2).data, Bytes(2048, 0));
    EXPECT_EQ(tag.Read().value, Bytes{});

    card.writes.clear();
    Bytes message(100, 0x5A);  // two UPDATE BINARY parts of at most MLc (52) bytes
    ASSERT_TRUE(tag.Write(message));
    // Zero length at 0, 52 bytes at 2, the other 48 at 2 + 52 = 54, and last the length at 0.
    EXPECT_EQ(card.writes, (std::vector<std::pair<uint8_t, uint32_t>>{{2, 0}, {2, 2}, {2, 54}, {2, 0}}));
    EXPECT_EQ(Bytes(card.Ndef().begin(), card.Ndef().begin() + 3), (Bytes{0x00, 100, 0x5A}));
    card.reads.clear();
    EXPECT_EQ(tag.Read().value, message);
    // 59 + 41 = 100; the length field is read by itself so that no more than the message is
    // fetched.
    EXPECT_EQ(card.reads, (std::vector<size_t>{15, 2, 59, 41}));  // CC, length, message in parts of MLe

    notes.clear();
    ASSERT_TRUE(tag.Format({}, &notes));  // already formatted: the message is emptied
    EXPECT_EQ(tag.Read().value, Bytes{});
}

TEST(NdefType4, RefusesBeforeWritingAndChecksWhatTheCcNames) {
    FakeDesfire card;
    Bytes cc = ndef::Type4Cc(20);
    card.apps[0x000001] = {
        0xE110, {0xD2, 0x76, 0x00, 0x00, 0x85, 0x01, 0x01}, {{1, {0xE103, 0, cc}}, {2, {0xE104, 0, Bytes(20, 0)}}}};
    Type4Mapping tag(card);
    // The two-byte length field counts too: 19 + 2 = 21 exceeds 20, while 18 below fills the file
    // exactly.
    EXPECT_EQ(tag.Write(Bytes(19, 1)).code, Code::kTooBig);
    EXPECT_TRUE(tag.Write(Bytes(18, 1)));
    card.writes.clear();
    // Byte 14 of the CC is the write access; FF allows none.
    card.apps[1].files[1].data[14] = 0xFF;
    EXPECT_EQ(tag.Write(Bytes(3, 1)).code, Code::kReadOnly);
    EXPECT_TRUE(card.writes.empty());
    card.Ndef()[1] = 19;  // more than the file holds after its length field
    EXPECT_EQ(tag.Read().code, Code::kMalformed);
    // Byte 10 is the low half of the file id, so E104 becomes E105.
    card.apps[1].files[1].data[10] = 0x05;  // an NDEF file E105 that is not there
    EXPECT_EQ(tag.Read().code, Code::kMalformed);
    // Under number 3 on purpose: the driver must follow the id in the CC, not assume file 2. The
    // closed write access does not stop the read.
    card.apps[1].files[3] = {0xE105, 0, Bytes{0x00, 0x01, 0xAA, 0x00}};  // now it is
    EXPECT_EQ(tag.Read().value, Bytes{0xAA});
}

TEST(NdefType4, ReadsAndWritesTheLayoutOfEarlierVersionsByFileNumber) {
    FakeDesfire card;
    // No DF name and no ISO ids, so a SELECT by name or id finds nothing and the driver has to
    // turn to native calls.
    card.apps[Type4Mapping::kEarlierAid] = {0, {}, {{1, {0, 0, ndef::Type4Cc(64)}}, {2, {0, 0, Bytes(64, 0)}}}};
    Type4Mapping tag(card);
    EXPECT_EQ(tag.Read().value, Bytes{});
    ASSERT_TRUE(tag.Write({0xD0, 0x00, 0x00}));
    EXPECT_EQ(card.writes, (std::vector<std::pair<uint8_t, uint32_t>>{{2, 0}, {2, 2}, {2, 0}}));
    EXPECT_EQ(tag.Read().value, (Bytes{0xD0, 0x00, 0x00}));
    // No READ BINARY was sent: the data came through ReadData.
    EXPECT_TRUE(card.reads.empty());
    std::vector<std::string> notes;
    ASSERT_TRUE(tag.Format({}, &notes));
    // Uses count, since operator[] or Ndef() would create the very entry whose absence is checked.
    EXPECT_FALSE(card.apps.count(0x000001));  // an NDEF application is there already
}

}  // namespace
