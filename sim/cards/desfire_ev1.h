// MIFARE DESFire EV1 as the reader presents it: the reader does the card cryptography, so the card
// model checks keys by value. It holds the card level (AID 0) and up to 28 applications, each with
// its key settings byte, crypto method, keys with versions and up to 32 files: standard and backup
// data, value, linear and cyclic record files, each with its communication setting and 16-bit
// access rights word (read key bits 15-12, write 11-8, read-and-write 7-4, change 3-0; 0xE free,
// 0xF never). Backup, value and record changes wait for CommitTransaction.
// Every operation returns the card's own status code (see desfire::).
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "desfire_session.h"
#include "iso14443_4.h"

namespace qxsim {

namespace desfire {
inline constexpr uint8_t Ok = 0x00;
inline constexpr uint8_t NoChanges = 0x0C;
inline constexpr uint8_t OutOfEeprom = 0x0E;
inline constexpr uint8_t IllegalCommand = 0x1C;
inline constexpr uint8_t IntegrityError = 0x1E;
inline constexpr uint8_t NoSuchKey = 0x40;
inline constexpr uint8_t LengthError = 0x7E;
inline constexpr uint8_t PermissionDenied = 0x9D;
inline constexpr uint8_t ParameterError = 0x9E;
inline constexpr uint8_t ApplicationNotFound = 0xA0;
inline constexpr uint8_t AuthenticationError = 0xAE;
inline constexpr uint8_t AdditionalFrame = 0xAF;
inline constexpr uint8_t BoundaryError = 0xBE;
inline constexpr uint8_t CountError = 0xCE;
inline constexpr uint8_t DuplicateError = 0xDE;
inline constexpr uint8_t FileNotFound = 0xF0;
}  // namespace desfire

class DesfireCard : public Layer4Card {
public:
    using Key = std::array<uint8_t, 24>;
    enum FileType : uint8_t { Standard = 0, Backup = 1, Value = 2, Linear = 3, Cyclic = 4 };
    enum Right { ReadRight, WriteRight, ReadWriteRight, ChangeRight };

    struct File {
        FileType type = Standard;
        uint8_t comm = 0;
        uint16_t access = 0xEEEE;
        std::optional<uint16_t> isoId;  // in applications created with ISO file IDs (not value files)
        // Data files.
        Bytes data, shadow;  // committed / working copy (backup files)
        // Value files.
        int32_t lower = 0, upper = 0, value = 0, pending = 0;
        bool limited = false;
        int32_t limitedValue = 0;  // what LimitedCredit may still add
        bool limitedUsed = false;
        // Record files.
        size_t recordSize = 0, maxRecords = 0;
        std::vector<Bytes> records, pendingRecords;  // committed / working (oldest first)
        bool recordOpen = false;                     // a written record waits for the commit
        bool dirty = false;
    };
    struct App {
        uint8_t settings = 0x0F;
        uint8_t crypto = 0;
        std::vector<Key> keys;
        std::vector<uint8_t> versions;
        std::map<uint8_t, File> files;
        bool isoIds = false;  // created with ISO file IDs (then the file creations carry one)
        uint16_t isoFid = 0;
        Bytes dfName;  // ISO 7816-4 DF name, 1-16 bytes, or none
    };

    // memory: bytes of file memory (2048, 4096 or 8192 on real cards; 1024-65536 here).
    DesfireCard(Bytes uid7, size_t memory);

    std::string Type() const override { return "desfire"; }
    std::array<uint8_t, 2> Atqa() const override { return {0x44, 0x03}; }
    uint8_t FinalSak() const override { return 0x20; }
    Bytes Ats() const override { return Bytes{0x06, 0x75, 0x77, 0x81, 0x02, 0x80}; }

    // Card level and applications (for tests and config files).
    App &Picc() { return picc_; }
    std::map<uint32_t, App> &Apps() { return apps_; }
    uint32_t SelectedAid() const { return aid_; }
    // The file that an ISO 7816-4 SELECT chose (application, file number), for READ and UPDATE BINARY.
    std::optional<std::pair<uint32_t, uint8_t>> &IsoFile() { return iso_file_; }
    int AuthenticatedKey() const { return auth_; }
    // The selected application (the card level for AID 0), or nullptr.
    App *Current();
    const App *Current() const;
    // The crypto session of the native frames (desfire_native*.cpp).
    DesfireSession &Session() { return session_; }
    // Ends the authentication (an error, a new selection or a new authentication).
    void Deauthenticate() {
        auth_ = -1;
        session_.End();
    }

    // By value, as the reader's own commands authenticate (ends any native session).
    uint8_t Authenticate(uint8_t crypto, uint8_t keyNo, const uint8_t *key);
    // The native session proved its key: the card model takes it as authenticated.
    void AcceptSession();
    uint8_t ChangeKeySettings(uint8_t settings);
    uint8_t GetKeySettings(uint8_t *settings, uint8_t *keys, uint8_t *crypto) const;
    uint8_t ChangeKey(uint8_t keyNo, uint8_t crypto, uint8_t version, const uint8_t *newKey, const uint8_t *oldKey);
    uint8_t GetKeyVersion(uint8_t keyNo, uint8_t *version) const;
    uint8_t CreateApplication(uint32_t aid, uint8_t settings, uint8_t keys, uint8_t crypto);
    uint8_t DeleteApplication(uint32_t aid);
    uint8_t GetApplicationIds(std::vector<uint32_t> *aids) const;
    uint8_t SelectApplication(uint32_t aid);
    uint8_t FormatPicc();
    Bytes Version() const;  // 28 bytes
    size_t FreeMemory() const;
    uint8_t GetCardUid(Bytes *uid) const;
    uint8_t SetConfiguration(uint8_t option, const Bytes &data);
    uint8_t GetFileIds(Bytes *ids) const;
    uint8_t GetFileSettings(uint8_t no, Bytes *out) const;
    uint8_t ChangeFileSettings(uint8_t no, uint8_t comm, uint16_t access);
    uint8_t CreateFile(uint8_t no, const File &f);
    uint8_t DeleteFile(uint8_t no);
    uint8_t ReadData(uint8_t no, uint8_t comm, size_t offset, size_t length, Bytes *out) const;
    uint8_t WriteData(uint8_t no, uint8_t comm, size_t offset, const Bytes &data);
    uint8_t GetValue(uint8_t no, uint8_t comm, int32_t *value) const;
    // kind: 0 credit, 1 limited credit, 2 debit.
    uint8_t ChangeValue(uint8_t no, uint8_t comm, int32_t amount, int kind);
    uint8_t WriteRecord(uint8_t no, uint8_t comm, size_t offset, const Bytes &data);
    // offset: records back from the newest (0 = newest); count 0 = all from there to the oldest.
    uint8_t ReadRecords(uint8_t no, uint8_t comm, size_t offset, size_t count, Bytes *out) const;
    uint8_t ClearRecordFile(uint8_t no);
    // Opens the newest record again, so that WriteRecord goes on filling it (the reader's way of
    // writing one record in several parts). Access is checked by the WriteRecord that follows.
    uint8_t ReopenNewestRecord(uint8_t no);
    uint8_t Commit();
    uint8_t Abort();

    // Auto-read: the file the reader's stored file setting names, read with the stored key.
    std::optional<Bytes> ReportData(const ReaderState &st) const override;

protected:
    // Native DESFire commands that reach the card over the ISO 14443-4 link (the PN532's
    // InDataExchange delivers the information field of the block).
    std::optional<CardAnswer> Exchange(const Bytes &frame, bool crc) override;
    void OnLayer4End() override;
    // Native frames (desfire_native.cpp): status and the answer data of one frame.
    std::pair<uint8_t, Bytes> Native(const Bytes &frame);
    std::pair<uint8_t, Bytes> RunNative(const Bytes &command);
    std::pair<uint8_t, Bytes> ContinueNative(const Bytes &frame);
    void SaveJson(nlohmann::json &j) const override;

private:
    // Whether the authenticated key grants one of the rights; on refusal the status to give.
    uint8_t Check(const File &f, std::initializer_list<Right> rights) const;
    // File `no` of the selected application, of one of `types` (any when empty); on refusal the
    // status to give (card level, no such file, another type).
    uint8_t FindFile(uint8_t no, std::initializer_list<FileType> types, const File **out) const;
    uint8_t FindFile(uint8_t no, std::initializer_list<FileType> types, File **out) {
        return FindFile(no, types, const_cast<const File **>(out));
    }
    // FindFile, then the rights of the authenticated key and the communication setting.
    uint8_t OpenFile(uint8_t no, std::initializer_list<FileType> types, std::initializer_list<Right> rights,
                     uint8_t comm, const File **out) const;
    uint8_t OpenFile(uint8_t no, std::initializer_list<FileType> types, std::initializer_list<Right> rights,
                     uint8_t comm, File **out) {
        return OpenFile(no, types, rights, comm, const_cast<const File **>(out));
    }
    bool MasterAuthenticated() const { return auth_ == 0; }
    size_t Used() const;

    size_t memory_;
    App picc_;
    std::map<uint32_t, App> apps_;
    uint32_t aid_ = 0;
    int auth_ = -1;
    uint8_t config_ = 0;                // SetConfiguration option 0: bit 0 format disabled, bit 1 random ID
    std::vector<Bytes> native_parts_;   // parts of a native answer still to come (each fetched with 0xAF)
    Bytes native_command_;              // a native command that comes in parts (each sent after 0xAF)
    size_t native_command_length_ = 0;  // its whole length
    DesfireSession session_;
    std::optional<std::pair<uint32_t, uint8_t>> iso_file_;
};

}  // namespace qxsim
