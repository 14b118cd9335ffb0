// The host library's DESFire EV1 commands against a virtual DESFire card: a session from format to
// application and keys, files of every type, values and backup data with commit and abort, records,
// access refusals with the card's own status codes, long reads in parts, and the reader's
// high-level commands with its stored keys.
#include <gtest/gtest.h>
#include <qxapi.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

#include "cards/desfire_ev1.h"
#include "link_env.h"
#include "links/faults.h"

using namespace qxsim;
using namespace qxsim::test;

namespace {

constexpr uint8_t kCid = 0;
constexpr uint32_t kAid = 0x00A1B2;
constexpr uint8_t kDes = 0, kAes = 2;
const uint8_t kZero[24] = {};
const uint8_t kKey1[24] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                           0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};

// Access word: read, write, read-and-write, change keys.
constexpr uint16_t Access(unsigned r, unsigned w, unsigned rw, unsigned ch) {
    return uint16_t(r << 12 | w << 8 | rw << 4 | ch);
}

class LibDesfire : public SerialLibTest {
protected:
    void SetUp() override {
        SerialLibTest::SetUp();
        card = Insert<DesfireCard>({{"type", "desfire"}, {"uid", "04A1B2C3D4E5F6"}, {"memory", 16384}});
        Activate();
    }
    void Activate() {
        uint8_t ats[254];
        int32_t n = 0;
        ActivateLayer4(kCid, ats, &n);
        EXPECT_EQ(n, 6);
        EXPECT_EQ(ats[0], 6);  // the ATS, length byte first
    }
    // Card level formatted, one AES application with 3 keys (key 1 changed to kKey1), selected.
    void Application(uint8_t settings = 0x0F) {
        ASSERT_EQ(MF_DFEV1_Authenticate(0, kCid, kDes, 0, kZero), 0);
        ASSERT_EQ(MF_DFEV1_FormatPICC(0, kCid), 0);
        ASSERT_EQ(MF_DFEV1_CreateApplication(0, kCid, kAid, settings, 3, kAes), 0);
        ASSERT_EQ(MF_DFEV1_SelectApplication(0, kCid, kAid), 0);
        ASSERT_EQ(MF_DFEV1_Authenticate(0, kCid, kAes, 0, kZero), 0);
        ASSERT_EQ(MF_DFEV1_ChangeKey(0, kCid, 1, kAes, 0x05, kKey1, kZero), 0);
    }
    int Auth(uint8_t keyNo, const uint8_t *key) { return MF_DFEV1_Authenticate(0, kCid, kAes, keyNo, key); }
    Bytes Read(uint8_t file, uint32_t offset, uint32_t length, int *result = nullptr) {
        static uint8_t buf[8192];
        int32_t n = -1;
        int r = MF_DFEV1_ReadData(0, kCid, file, 0, offset, length, buf, &n);
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0);
        return Bytes(buf, buf + std::max(n, 0));
    }
    int32_t Value(uint8_t file) {
        int32_t v = -12345;
        EXPECT_EQ(MF_DFEV1_GetValue(0, kCid, file, 0, &v), 0);
        return v;
    }
    Bytes Records(uint8_t file, uint32_t offset, uint32_t count, int *result = nullptr) {
        static uint8_t buf[8192];
        int32_t n = -1;
        int r = MF_DFEV1_ReadRecord(0, kCid, file, 0, offset, count, 4, buf, &n);
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0);
        return Bytes(buf, buf + std::max(n, 0));
    }
    std::shared_ptr<DesfireCard> card;
};

}  // namespace

TEST_F(LibDesfire, CardLevelFromFormatToApplication) {
    uint8_t version[254];
    int32_t n = 0;
    ASSERT_EQ(MF_DFEV1_GetVersion(0, kCid, version, &n), 0);
    EXPECT_EQ(n, 28);
    EXPECT_EQ(Bytes(version + 14, version + 21), card->Uid());
    // The card UID needs an authentication; the refusal is a status-only reply, which this export
    // reports as 8.
    uint8_t uid[254];
    EXPECT_EQ(MF_DFEV1_GetCardUID(0, kCid, uid, &n), 8);
    EXPECT_EQ(MF_DFEV1_Authenticate(0, kCid, kDes, 0, kKey1), 0xAE);  // wrong key
    EXPECT_EQ(MF_DFEV1_Authenticate(0, kCid, kAes, 0, kZero), 0xAE);  // wrong method
    EXPECT_EQ(MF_DFEV1_Authenticate(0, kCid, kDes, 1, kZero), 0x40);  // the card level has one key
    ASSERT_EQ(MF_DFEV1_Authenticate(0, kCid, kDes, 0, kZero), 0);
    ASSERT_EQ(MF_DFEV1_GetCardUID(0, kCid, uid, &n), 0);
    EXPECT_EQ(Bytes(uid, uid + n), card->Uid());
    ASSERT_EQ(MF_DFEV1_FormatPICC(0, kCid), 0);
    int32_t before = 0, after = 0;
    ASSERT_EQ(MF_DFEV1_GetFreeMem(0, kCid, &before), 0);
    EXPECT_EQ(before, 16384);

    ASSERT_EQ(MF_DFEV1_CreateApplication(0, kCid, 1, 0x0F, 3, kAes), 0);
    ASSERT_EQ(MF_DFEV1_CreateApplication(0, kCid, 2, 0x0B, 14, kDes), 0);
    EXPECT_EQ(MF_DFEV1_CreateApplication(0, kCid, 2, 0x0F, 1, kDes), 0xDE);  // duplicate
    uint32_t aids[64];
    ASSERT_EQ(MF_DFEV1_GetApplicationIDs(0, kCid, aids, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(aids[0], 1u);
    EXPECT_EQ(aids[1], 2u);
    ASSERT_EQ(MF_DFEV1_GetFreeMem(0, kCid, &after), 0);
    EXPECT_LT(after, before);

    // Key settings of the card level; with bit 2 clear, creating needs the master key.
    uint8_t s = 0, keys = 0, crypto = 9;
    ASSERT_EQ(MF_DFEV1_GetKeySettings(0, kCid, &s, &keys, &crypto), 0);
    EXPECT_EQ(s, 0x0F);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(crypto, kDes);
    ASSERT_EQ(MF_DFEV1_ChangeKeySettings(0, kCid, 0x0B), 0);
    ASSERT_EQ(MF_DFEV1_SelectApplication(0, kCid, 0), 0);  // drops the authentication
    EXPECT_EQ(MF_DFEV1_CreateApplication(0, kCid, 3, 0x0F, 1, kDes), 0xAE);
    EXPECT_EQ(MF_DFEV1_SelectApplication(0, kCid, 0x777777), 0xA0);

    // Application keys: change, version, authenticate with the new key.
    ASSERT_EQ(MF_DFEV1_SelectApplication(0, kCid, 1), 0);
    ASSERT_EQ(Auth(0, kZero), 0);
    ASSERT_EQ(MF_DFEV1_ChangeKey(0, kCid, 1, kAes, 0x07, kKey1, kZero), 0);
    EXPECT_EQ(MF_DFEV1_ChangeKey(0, kCid, 2, kAes, 0x07, kKey1, kKey1), 0x1E);  // wrong old key
    uint8_t v = 0;
    ASSERT_EQ(MF_DFEV1_GetKeyVersion(0, kCid, 1, &v), 0);
    EXPECT_EQ(v, 0x07);
    EXPECT_EQ(Auth(1, kZero), 0xAE);
    EXPECT_EQ(Auth(1, kKey1), 0);
    // Only the master key may change keys here (change-key rights 0).
    EXPECT_EQ(MF_DFEV1_ChangeKey(0, kCid, 2, kAes, 0, kKey1, kZero), 0x9D);

    // Deleting needs the card level.
    ASSERT_EQ(MF_DFEV1_SelectApplication(0, kCid, 0), 0);
    ASSERT_EQ(MF_DFEV1_Authenticate(0, kCid, kDes, 0, kZero), 0);
    ASSERT_EQ(MF_DFEV1_DeleteApplication(0, kCid, 2), 0);
    EXPECT_EQ(MF_DFEV1_DeleteApplication(0, kCid, 2), 0xA0);
    ASSERT_EQ(MF_DFEV1_GetApplicationIDs(0, kCid, aids, &n), 0);
    EXPECT_EQ(n, 1);
    // DESELECT ends the protocol: the card no longer answers on that CID.
    ASSERT_EQ(DESELECT(0, kCid), 0);
    int32_t free = 0;
    EXPECT_EQ(MF_DFEV1_SelectApplication(0, kCid, 1), 0x11);
    EXPECT_EQ(MF_DFEV1_GetFreeMem(0, kCid, &free), 8);  // status only
}

// Files of every type in the application (data 1, backup data 2, value 3, linear records 4, cyclic
// records 5), one topic per test.
class LibDesfireFiles : public LibDesfire {
protected:
    void SetUp() override {
        LibDesfire::SetUp();
        Application();
        ASSERT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 1, 0, 0, Access(1, 1, 1, 0), 64), 0);
        ASSERT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 2, 1, 0, Access(1, 1, 1, 0), 32), 0);
        ASSERT_EQ(MF_DFEV1_CreateValueFile(0, kCid, 3, 0, Access(1, 1, 1, 0), -100, 1000, 50, 1), 0);
        ASSERT_EQ(MF_DFEV1_CreateRecordFile(0, kCid, 4, 0, 0, Access(1, 1, 1, 0), 4, 2), 0);
        ASSERT_EQ(MF_DFEV1_CreateRecordFile(0, kCid, 5, 1, 0, Access(1, 1, 1, 0), 4, 3), 0);
    }
    // Authenticated with key 1, which may read and write every file.
    void Authenticated() { ASSERT_EQ(Auth(1, kKey1), 0); }
    // Writes records into file, committing each.
    void WriteRecords(uint8_t file, int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(MF_DFEV1_WriteRecord(0, kCid, file, 0, 0, 4, kRecords[i]), 0);
            ASSERT_EQ(MF_DFEV1_CommitTransaction(0, kCid), 0);
        }
    }
    static constexpr uint8_t kText[5] = {'h', 'e', 'l', 'l', 'o'};
    static constexpr uint8_t kRecords[3][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    const Bytes text{kText, kText + 5};
};

TEST_F(LibDesfireFiles, DirectoryAndSettings) {
    EXPECT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 1, 0, 0, Access(1, 1, 1, 0), 8), 0xDE);
    uint8_t ids[32];
    int32_t n = 0;
    ASSERT_EQ(MF_DFEV1_GetFileIDs(0, kCid, ids, &n), 0);
    EXPECT_EQ(Bytes(ids, ids + n), (Bytes{1, 2, 3, 4, 5}));
    uint8_t fs[254];
    ASSERT_EQ(MF_DFEV1_GetFileSettings(0, kCid, 3, fs), 0);
    EXPECT_EQ(Bytes(fs, fs + 4), (Bytes{2, 0, 0x10, 0x11}));
    ASSERT_EQ(MF_DFEV1_GetFileSettings(0, kCid, 1, fs), 0);
    EXPECT_EQ(Bytes(fs + 4, fs + 7), (Bytes{64, 0, 0}));
    EXPECT_EQ(MF_DFEV1_GetFileSettings(0, kCid, 9, fs), 8);  // file not found: status only
}

TEST_F(LibDesfireFiles, StandardDataIsWrittenAtOnce) {
    Authenticated();
    // Standard data: written at once.
    ASSERT_EQ(MF_DFEV1_WriteData(0, kCid, 1, 0, 10, 5, kText), 0);
    EXPECT_EQ(Read(1, 10, 5), text);
    EXPECT_EQ(Read(1, 0, 0).size(), 64u);  // length 0: to the end of the file
    int r = 0;
    Read(1, 60, 5, &r);
    EXPECT_EQ(r, 0xBE);
    EXPECT_EQ(MF_DFEV1_WriteData(0, kCid, 1, 0, 62, 5, kText), 0xBE);
}

TEST_F(LibDesfireFiles, BackupDataWaitsForTheCommitAndAnAbortDropsIt) {
    Authenticated();
    // Backup data: the old contents until the commit; an abort drops the change.
    ASSERT_EQ(MF_DFEV1_WriteData(0, kCid, 2, 0, 0, 5, kText), 0);
    EXPECT_EQ(Read(2, 0, 5), Bytes(5, 0));
    ASSERT_EQ(MF_DFEV1_CommitTransaction(0, kCid), 0);
    EXPECT_EQ(Read(2, 0, 5), text);
    const uint8_t other[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(MF_DFEV1_WriteData(0, kCid, 2, 0, 0, 5, other), 0);
    ASSERT_EQ(MF_DFEV1_AbortTransaction(0, kCid), 0);
    ASSERT_EQ(MF_DFEV1_CommitTransaction(0, kCid), 0);
    EXPECT_EQ(Read(2, 0, 5), text);
}

TEST_F(LibDesfireFiles, ValuesKeepTheirLimitsThroughCommitAndAbort) {
    Authenticated();
    // Values: limits, commit, abort, limited credit of what was debited.
    EXPECT_EQ(Value(3), 50);
    ASSERT_EQ(MF_DFEV1_Credit(0, kCid, 3, 0, 25), 0);
    EXPECT_EQ(Value(3), 50);
    ASSERT_EQ(MF_DFEV1_CommitTransaction(0, kCid), 0);
    EXPECT_EQ(Value(3), 75);
    ASSERT_EQ(MF_DFEV1_Debit(0, kCid, 3, 0, 70), 0);
    ASSERT_EQ(MF_DFEV1_AbortTransaction(0, kCid), 0);
    EXPECT_EQ(Value(3), 75);
    EXPECT_EQ(MF_DFEV1_Debit(0, kCid, 3, 0, 176), 0xBE);   // below the lower limit
    EXPECT_EQ(MF_DFEV1_Credit(0, kCid, 3, 0, 926), 0xBE);  // above the upper limit
    ASSERT_EQ(MF_DFEV1_Debit(0, kCid, 3, 0, 30), 0);
    ASSERT_EQ(MF_DFEV1_CommitTransaction(0, kCid), 0);
    EXPECT_EQ(Value(3), 45);
    EXPECT_EQ(MF_DFEV1_LimitedCredit(0, kCid, 3, 0, 31), 0xBE);
    ASSERT_EQ(MF_DFEV1_LimitedCredit(0, kCid, 3, 0, 30), 0);
    EXPECT_EQ(MF_DFEV1_LimitedCredit(0, kCid, 3, 0, 1), 0x9D);  // once per transaction
    ASSERT_EQ(MF_DFEV1_CommitTransaction(0, kCid), 0);
    EXPECT_EQ(Value(3), 75);
}

TEST_F(LibDesfireFiles, LinearRecordsFillUpAndClearAtTheCommit) {
    Authenticated();
    int r = 0;
    // Linear records: one record per transaction, full after two.
    WriteRecords(4, 2);
    EXPECT_EQ(MF_DFEV1_WriteRecord(0, kCid, 4, 0, 0, 4, kRecords[2]), 0xBE);
    EXPECT_EQ(Records(4, 0, 0), (Bytes{1, 1, 1, 1, 2, 2, 2, 2}));  // oldest first
    EXPECT_EQ(Records(4, 0, 1), (Bytes{2, 2, 2, 2}));              // the newest
    EXPECT_EQ(Records(4, 1, 1), (Bytes{1, 1, 1, 1}));
    Records(4, 2, 1, &r);
    EXPECT_EQ(r, 0xBE);
    ASSERT_EQ(MF_DFEV1_ClearRecordFile(0, kCid, 4), 0);
    EXPECT_EQ(Records(4, 0, 0).size(), 8u);  // until the commit
    ASSERT_EQ(MF_DFEV1_CommitTransaction(0, kCid), 0);
    Records(4, 0, 0, &r);
    EXPECT_EQ(r, 0xBE);
}

TEST_F(LibDesfireFiles, CyclicRecordsGiveWayOldestFirst) {
    Authenticated();
    // Cyclic records: the oldest gives way (three slots, two kept).
    WriteRecords(5, 3);
    EXPECT_EQ(Records(5, 0, 0), (Bytes{2, 2, 2, 2, 3, 3, 3, 3}));
}

TEST_F(LibDesfireFiles, DeletingAFileWithTheMasterKey) {
    ASSERT_EQ(MF_DFEV1_Authenticate(0, kCid, kAes, 0, kZero), 0);
    ASSERT_EQ(MF_DFEV1_DeleteFile(0, kCid, 5), 0);
    EXPECT_EQ(MF_DFEV1_DeleteFile(0, kCid, 5), 0xF0);
}

TEST_F(LibDesfire, AccessRightsAreEnforcedAgainstTheAuthenticatedKey) {
    Application(0x0B);  // creating and deleting files needs the application master key
    ASSERT_EQ(MF_DFEV1_ChangeKey(0, kCid, 2, kAes, 0, kKey1, kZero), 0);
    // Read with key 1, write with key 2, read-and-write never, change with key 0.
    ASSERT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 1, 0, 0, Access(1, 2, 0xF, 0), 16), 0);
    ASSERT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 6, 0, 0, Access(0xE, 0xF, 0xF, 0xF), 16), 0);  // free read
    ASSERT_EQ(MF_DFEV1_CreateValueFile(0, kCid, 3, 0, Access(1, 1, 2, 0), 0, 100, 10, 0), 0);
    const uint8_t d[4] = {9, 9, 9, 9};
    int r = 0;
    ASSERT_EQ(MF_DFEV1_SelectApplication(0, kCid, kAid), 0);  // no key
    Read(1, 0, 4, &r);
    EXPECT_EQ(r, 0xAE);
    Read(6, 0, 4, &r);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(Auth(1, kKey1), 0);
    EXPECT_EQ(MF_DFEV1_WriteData(0, kCid, 1, 0, 0, 4, d), 0x9D);
    Read(1, 0, 4, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(MF_DFEV1_Credit(0, kCid, 3, 0, 5), 0x9D);         // credit needs read-and-write
    EXPECT_EQ(MF_DFEV1_LimitedCredit(0, kCid, 3, 0, 5), 0x9D);  // not enabled on this file
    EXPECT_EQ(MF_DFEV1_Debit(0, kCid, 3, 0, 5), 0);
    EXPECT_EQ(MF_DFEV1_WriteData(0, kCid, 6, 0, 0, 4, d), 0x9D);  // never
    EXPECT_EQ(MF_DFEV1_ChangeFileSettings(0, kCid, 1, 0, Access(0xE, 0xE, 0xE, 0xE), 0), 0x9D);
    ASSERT_EQ(Auth(2, kKey1), 0);
    EXPECT_EQ(MF_DFEV1_WriteData(0, kCid, 1, 0, 0, 4, d), 0);
    Read(1, 0, 4, &r);
    EXPECT_EQ(r, 0x9D);
    EXPECT_EQ(MF_DFEV1_Credit(0, kCid, 3, 0, 5), 0);
    // The communication setting must match the file's: the reader cannot unwrap the answer.
    uint8_t buf[8192];
    int32_t n = 0;
    EXPECT_EQ(MF_DFEV1_ReadData(0, kCid, 6, 3, 0, 4, buf, &n), 0x1E);
    // Changing the settings with the change key opens the file to everyone.
    ASSERT_EQ(Auth(0, kZero), 0);
    ASSERT_EQ(MF_DFEV1_ChangeFileSettings(0, kCid, 1, 0, Access(0xE, 0xE, 0xE, 0xE), 0), 0);
    ASSERT_EQ(MF_DFEV1_SelectApplication(0, kCid, kAid), 0);
    EXPECT_EQ(Read(1, 0, 4), Bytes(d, d + 4));
    EXPECT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 7, 0, 0, Access(0xE, 0xE, 0xE, 0xE), 16), 0xAE);  // needs key 0
}

TEST_F(LibDesfire, LongReadsComeInParts) {
    Application();
    ASSERT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 1, 0, 0, Access(0xE, 0xE, 0xE, 0), 8192), 0);
    Bytes data(8192);
    std::iota(data.begin(), data.end(), 0);
    std::copy(data.begin(), data.end(), card->Apps()[kAid].files[1].data.begin());
    size_t before = reader.With([](ReaderState &s) { return s.log.size(); });
    EXPECT_EQ(Read(1, 0, 0), data);
    size_t requests = reader.With([](ReaderState &s) { return s.log.size(); }) - before;
    EXPECT_EQ(requests, (8192 + 58) / 59);  // one request for each part of 59 bytes
    EXPECT_EQ(Read(1, 100, 200), Bytes(data.begin() + 100, data.begin() + 300));

    ASSERT_EQ(MF_DFEV1_CreateRecordFile(0, kCid, 2, 0, 0, Access(0xE, 0xE, 0xE, 0), 4, 40), 0);
    for (uint8_t i = 0; i < 40; ++i) {
        const uint8_t rec[4] = {i, i, i, i};
        ASSERT_EQ(MF_DFEV1_WriteRecord(0, kCid, 2, 0, 0, 4, rec), 0);
        ASSERT_EQ(MF_DFEV1_CommitTransaction(0, kCid), 0);
    }
    Bytes all = Records(2, 0, 0);
    ASSERT_EQ(all.size(), 160u);
    EXPECT_EQ(all[0], 0);
    EXPECT_EQ(all[159], 39);
}

// A slow link (20 ms per reply): a cancel from another thread ends an 8192-byte read after the part in
// flight, with every byte received before it kept; a cancel asked for while nothing ran stops nothing.
TEST_F(LibDesfire, ACancelStopsALongReadBetweenItsParts) {
    Application();
    ASSERT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 1, 0, 0, Access(0xE, 0xE, 0xE, 0), 8192), 0);
    Bytes data(8192);
    std::iota(data.begin(), data.end(), 0);
    std::copy(data.begin(), data.end(), card->Apps()[kAid].files[1].data.begin());
    EXPECT_EQ(QX_CancelReader(0), 0);  // no read runs: forgotten when the next one starts
    EXPECT_EQ(QX_CancelReader(12345), QXAPI_ERR_FAILED);

    env->link().Faults().Always(*ParseFault("delay:20"));
    const size_t before = Logged();
    static uint8_t buf[8192];
    int32_t count = -1;
    std::atomic<int32_t> result{1000};
    std::thread worker([&] { result = MF_DFEV1_ReadData(0, kCid, 1, 0, 0, 0, buf, &count); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Logged() - before < 5 && result.load() == 1000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(QX_CancelReader(0), 0);
    worker.join();
    env->link().Faults().Clear();

    const size_t requests = Logged() - before;
    EXPECT_EQ(result.load(), QXAPI_ERR_CANCELLED);
    EXPECT_GE(requests, 5u);
    EXPECT_LT(requests, 30u);
    ASSERT_EQ(count, static_cast<int32_t>(requests * 59));  // each request sent got its 59 bytes in
    EXPECT_EQ(Bytes(buf, buf + count), Bytes(data.begin(), data.begin() + count));
    EXPECT_EQ(Read(1, 0, 0), data);  // the next read on the reader runs whole
}

TEST_F(LibDesfire, HighLevelCommandsUseTheStoredKeys) {
    Application();
    ASSERT_EQ(MF_DFEV1_CreateDataFile(0, kCid, 1, 1, 0, Access(1, 1, 1, 0), 64), 0);
    ASSERT_EQ(MF_DFEV1_CreateValueFile(0, kCid, 2, 0, Access(1, 1, 1, 0), 0, 500, 100, 1), 0);
    ASSERT_EQ(MF_DFEV1_CreateRecordFile(0, kCid, 3, 0, 0, Access(1, 1, 1, 0), 16, 4), 0);
    uint8_t data[8192];
    int32_t n = 0;
    // Nothing stored in slot 1 yet: no authentication possible.
    EXPECT_EQ(MF_DFEV1HL_Read(0, kCid, kAid, 1, 1, 1, 0, 0, 8, 0, data, &n), 0x20);
    ASSERT_EQ(MF_DFEV1_KeySetting(0, 1, kAes, kKey1), 0);
    ASSERT_EQ(MF_DFEV1_KeySetting(0, 2, kAes, kKey1), 0);  // wrong key for key number 2

    Bytes text(40);
    std::iota(text.begin(), text.end(), 0x40);
    ASSERT_EQ(MF_DFEV1HL_Write(0, kCid, kAid, 1, 1, 1, 0, 10, 40, text.data()), 0);
    ASSERT_EQ(MF_DFEV1HL_Read(0, kCid, kAid, 1, 1, 1, 0, 10, 40, 0, data, &n), 0);
    EXPECT_EQ(Bytes(data, data + n), text);  // the backup file was committed by the reader
    ASSERT_EQ(MF_DFEV1HL_Read(0, kCid, kAid, 1, 1, 1, 0, 0, 0, 0, data, &n), 0);
    EXPECT_EQ(n, 64);  // two parts
    EXPECT_EQ(MF_DFEV1HL_Read(0, kCid, kAid, 2, 1, 1, 0, 0, 8, 0, data, &n), 0xAE);

    int32_t v = 0;
    ASSERT_EQ(MF_DFEV1HL_Debit(0, kCid, kAid, 1, 2, 0, 40), 0);
    ASSERT_EQ(MF_DFEV1HL_Credit(0, kCid, kAid, 1, 2, 0, 15, 1), 0);  // limited credit of the debit
    ASSERT_EQ(MF_DFEV1HL_GetValue(0, kCid, kAid, 1, 2, 0, &v), 0);
    EXPECT_EQ(v, 75);
    EXPECT_EQ(MF_DFEV1HL_Credit(0, kCid, kAid, 1, 2, 0, 1000, 0), 0xBE);

    const uint8_t rec[16] = {7, 7, 7};
    ASSERT_EQ(MF_DFEV1HL_Write(0, kCid, kAid, 1, 3, 3, 0, 0, 16, rec), 0);
    ASSERT_EQ(MF_DFEV1HL_Read(0, kCid, kAid, 1, 3, 3, 0, 0, 0, 16, data, &n), 0);
    EXPECT_EQ(Bytes(data, data + n), Bytes(rec, rec + 16));
    ASSERT_EQ(MF_DFEV1HL_ClearReads(0, kCid, kAid, 1, 3), 0);
    EXPECT_EQ(MF_DFEV1HL_Read(0, kCid, kAid, 1, 3, 3, 0, 0, 0, 16, data, &n), 0xBE);

    // A record longer than one part of 16 bytes is filled by the parts in turn.
    ASSERT_EQ(MF_DFEV1_CreateRecordFile(0, kCid, 4, 1, 0, Access(1, 1, 1, 0), 40, 3), 0);
    ASSERT_EQ(MF_DFEV1HL_Write(0, kCid, kAid, 1, 4, 4, 0, 0, 40, text.data()), 0);
    ASSERT_EQ(MF_DFEV1HL_Read(0, kCid, kAid, 1, 4, 4, 0, 0, 0, 40, data, &n), 0);
    EXPECT_EQ(Bytes(data, data + n), text);

    // The reader brings a card that is not in the protocol into it by itself.
    ASSERT_EQ(DESELECT(0, kCid), 0);
    ASSERT_EQ(MF_DFEV1HL_GetValue(0, kCid, kAid, 1, 2, 0, &v), 0);
    EXPECT_EQ(v, 75);
    EXPECT_EQ(MF_DFEV1_FileSetting(0, kAid, 1, 1, 1, 0, 0, 16, 0), 0);
    EXPECT_EQ(MF_DF_SaveDESFire4Key(0, 3, 1, kKey1), 0);
    EXPECT_EQ(MF_DF_SaveDESFire4ParameterForRead(0, kAid, 1, 0, 16, 3), 0);
    reader.With([](ReaderState &s) {
        EXPECT_TRUE(s.parts.desfire.file_setting.has_value());
        EXPECT_EQ(s.parts.desfire.df4_keys.count(3), 1u);
        EXPECT_TRUE(s.parts.desfire.df4_read.has_value());
        return 0;
    });
}

TEST_F(LibDesfire, ConfigurationAndBitRates) {
    EXPECT_EQ(PPS(0, kCid, 2, 2), 0);
    EXPECT_EQ(PPS(0, 5, 2, 2), 0x11);  // no card in the protocol with that CID
    const uint8_t noFormat = 0x01;
    EXPECT_EQ(MF_DFEV1_SetConfiguration(0, kCid, 0, &noFormat, 1), 0xAE);  // needs the card master key
    ASSERT_EQ(MF_DFEV1_Authenticate(0, kCid, kDes, 0, kZero), 0);
    ASSERT_EQ(MF_DFEV1_SetConfiguration(0, kCid, 0, &noFormat, 1), 0);
    EXPECT_EQ(MF_DFEV1_FormatPICC(0, kCid), 0x9D);  // formatting is now disabled
}
