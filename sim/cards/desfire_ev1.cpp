/*
 * Models the state of a DESFire card: a card level with its own key, and applications that hold
 * keys and files. SelectApplication sets aid_, Authenticate or AcceptSession sets auth_, and later
 * commands act on that application with the rights of that key. Data commands pass through
 * OpenFile, which finds the file, checks the access rights and compares the communication mode.
 * Writes to backup, value and record files go to pending copies that Commit makes current and
 * Abort throws away, while standard files change at once. Selecting, authenticating and the end of
 * layer 4 abort the open transaction first.
 */
#include "desfire_ev1.h"

#include <algorithm>
#include <stdexcept>

namespace qxsim {

using namespace desfire;

namespace {

constexpr size_t kMaxApps = 28;
constexpr size_t kAppCost = 32;  // memory an application takes besides its files

size_t KeyLength(uint8_t crypto) {
    return crypto == 1 ? 24 : 16;
}

// Rounds up to whole 32-byte blocks: 33 becomes (33 + 31) / 32 * 32 = 64, and 0 stays 0.
size_t Blocks32(size_t n) {
    return (n + 31) / 32 * 32;
}

// A backup file pays twice because it holds both data and shadow. Record files pay for maxRecords
// from the start, however few records exist: 3 records of 20 bytes are 60 bytes and cost 64.
size_t FileCost(const DesfireCard::File &f) {
    switch (f.type) {
        case DesfireCard::Standard:
            return Blocks32(f.data.size());
        case DesfireCard::Backup:
            return 2 * Blocks32(f.data.size());
        case DesfireCard::Value:
            return 32;
        default:
            return Blocks32(f.recordSize * f.maxRecords);
    }
}

DesfireCard::App NewApp(uint8_t settings, uint8_t keys, uint8_t crypto) {
    DesfireCard::App a;
    a.settings = settings;
    a.crypto = crypto;
    a.keys.assign(keys, DesfireCard::Key{});
    a.versions.assign(keys, 0);
    return a;
}

}  // namespace

// The card level starts with one key of crypto 0 and settings 0x0F. The low four bits allow, from
// bit 0 up, changing the master key, listing without authentication, creating and deleting without
// authentication, and changing the settings themselves.
DesfireCard::DesfireCard(Bytes uid7, size_t memory) : Layer4Card(std::move(uid7)), memory_(memory) {
    if (memory < 1024 || memory > 65536 || memory % 32)
        throw std::invalid_argument("memory: 1024-65536 bytes, a multiple of 32");
    picc_ = NewApp(0x0F, 1, 0);
}

// Returns null if aid_ names no application. SelectApplication takes only an existing aid, and
// DeleteApplication and FormatPicc work only at card level, so neither can remove the selected
// application. Methods that use the result unchecked depend on this.
DesfireCard::App *DesfireCard::Current() {
    if (aid_ == 0)
        return &picc_;
    auto it = apps_.find(aid_);
    return it == apps_.end() ? nullptr : &it->second;
}

// The cast lets both overloads share one lookup; it is sound because the lookup writes nothing.
const DesfireCard::App *DesfireCard::Current() const {
    return const_cast<DesfireCard *>(this)->Current();
}

// Abort must come before aid_ is cleared, since it works on the selected application. In the other
// order the pending changes would stay behind in that application.
void DesfireCard::OnLayer4End() {
    Abort();
    aid_ = 0;
    Deauthenticate();
    native_parts_.clear();
    native_command_.clear();
    native_command_length_ = 0;
}

// Recomputed from the live applications and files at each call, so a delete gives its memory back
// with no counter to keep in step.
size_t DesfireCard::Used() const {
    size_t used = 0;
    for (const auto &[aid, app] : apps_) {
        used += kAppCost;
        for (const auto &[no, f] : app.files)
            used += FileCost(f);
    }
    return used;
}

// The min keeps the unsigned subtraction from wrapping round to a huge number if the use ever
// exceeds memory_.
size_t DesfireCard::FreeMemory() const {
    return memory_ - std::min(memory_, Used());
}

// The pending transaction is dropped before the checks, so a failed attempt loses uncommitted
// writes too. The key is compared over 24 bytes for crypto 1 and 16 otherwise; anything beyond
// that in the stored slot is ignored.
uint8_t DesfireCard::Authenticate(uint8_t crypto, uint8_t keyNo, const uint8_t *key) {
    Abort();
    Deauthenticate();  // the reader's own authentication replaces any native session
    App *app = Current();
    if (!app)
        return ApplicationNotFound;
    if (keyNo >= app->keys.size())
        return NoSuchKey;
    if (crypto != app->crypto)
        return AuthenticationError;
    if (!std::equal(key, key + KeyLength(crypto), app->keys[keyNo].begin()))
        return AuthenticationError;
    auth_ = keyNo;
    return Ok;
}

// Takes over the key number of the session object without comparing a key here, and starts with no
// pending changes, as Authenticate does.
void DesfireCard::AcceptSession() {
    Abort();
    auth_ = session_.KeyNo();
}

uint8_t DesfireCard::ChangeKeySettings(uint8_t settings) {
    App *app = Current();
    if (!MasterAuthenticated())
        return AuthenticationError;
    // The test reads the old settings, so the call that clears bit 0x08 still succeeds and is the
    // last one that can.
    if (!(app->settings & 0x08))
        return PermissionDenied;  // settings frozen
    app->settings = settings;
    return Ok;
}

uint8_t DesfireCard::GetKeySettings(uint8_t *settings, uint8_t *keys, uint8_t *crypto) const {
    const App *app = Current();
    *settings = app->settings;
    *keys = uint8_t(app->keys.size());
    *crypto = app->crypto;
    return Ok;
}

// Needs an authenticated key, then applies the key settings, and only then looks at oldKey. That
// argument is read only when the key being changed is not the authenticated one.
uint8_t DesfireCard::ChangeKey(uint8_t keyNo, uint8_t crypto, uint8_t version, const uint8_t *newKey,
                               const uint8_t *oldKey) {
    App *app = Current();
    if (auth_ < 0)
        return AuthenticationError;
    if (keyNo >= app->keys.size())
        return NoSuchKey;
    // The card level may change its master key's method; an application keeps its own.
    if (crypto > 2 || (aid_ != 0 && crypto != app->crypto))
        return ParameterError;
    // The upper nibble names the key that may change the others. With settings 0x3F the rule is 3:
    // key 5 can be changed after authenticating with key 3, while key 0 still needs key 0 itself
    // and bit 0x01.
    const uint8_t rule = app->settings >> 4;
    if (keyNo == 0) {
        if (auth_ != 0 || !(app->settings & 0x01))
            return PermissionDenied;
    } else if (rule == 0xF) {     // NOLINT(bugprone-branch-clone): each branch is one rule of the key settings
        return PermissionDenied;  // keys frozen
    } else if (rule == 0xE) {
        if (auth_ != keyNo)
            return PermissionDenied;
    } else if (auth_ != rule) {
        return PermissionDenied;
    }
    // A key other than the authenticated one travels XORed with its old value: the card checks it.
    if (auth_ != keyNo && !std::equal(oldKey, oldKey + KeyLength(app->crypto), app->keys[keyNo].begin()))
        return IntegrityError;
    // The slot is cleared first because the new key may be shorter. When the card level goes from
    // crypto 1 to 0, only 16 bytes are copied and the last 8 of the old key would otherwise
    // remain.
    app->keys[keyNo].fill(0);
    std::copy(newKey, newKey + KeyLength(crypto), app->keys[keyNo].begin());
    app->versions[keyNo] = version;
    // For an application the two values are already equal at this point, so only the card level
    // has a new method to store.
    if (aid_ == 0)
        app->crypto = crypto;
    if (auth_ == keyNo)
        auth_ = -1;  // the session key came from the old key
    return Ok;
}

uint8_t DesfireCard::GetKeyVersion(uint8_t keyNo, uint8_t *version) const {
    const App *app = Current();
    if (keyNo >= app->keys.size())
        return NoSuchKey;
    *version = app->versions[keyNo];
    return Ok;
}

uint8_t DesfireCard::CreateApplication(uint32_t aid, uint8_t settings, uint8_t keys, uint8_t crypto) {
    if (aid_ != 0)
        return PermissionDenied;
    // Bit 0x04 of the card settings opens creation to everyone; without it the card's master key
    // must be authenticated.
    if (!(picc_.settings & 0x04) && !MasterAuthenticated())
        return AuthenticationError;
    // Aid 0 stands for the card level and aids have 24 bits. At most 14 keys gives key numbers 0
    // to 13, which leaves the nibbles 0xE and 0xF free for their special meanings in key settings
    // and access rights.
    if (aid == 0 || aid > 0xFFFFFF || keys < 1 || keys > 14 || crypto > 2)
        return ParameterError;
    if (apps_.count(aid))
        return DuplicateError;
    if (apps_.size() >= kMaxApps)
        return CountError;
    // Only the fixed cost is charged here; CreateFile charges for each file.
    if (FreeMemory() < kAppCost)
        return OutOfEeprom;
    apps_[aid] = NewApp(settings, keys, crypto);
    return Ok;
}

uint8_t DesfireCard::DeleteApplication(uint32_t aid) {
    if (aid_ != 0)
        return PermissionDenied;
    if (!(picc_.settings & 0x04) && !MasterAuthenticated())
        return AuthenticationError;
    // Aid 0 can't be created, so asking to delete it ends here as not found.
    if (!apps_.erase(aid))
        return ApplicationNotFound;
    return Ok;
}

uint8_t DesfireCard::GetApplicationIds(std::vector<uint32_t> *aids) const {
    if (aid_ != 0)
        return PermissionDenied;
    if (!(picc_.settings & 0x02) && !MasterAuthenticated())
        return AuthenticationError;
    for (const auto &[aid, app] : apps_)
        aids->push_back(aid);
    return Ok;
}

// Abort has to run while aid_ still names the old application. If the new aid does not exist, the
// old selection stays, but its uncommitted changes are gone.
uint8_t DesfireCard::SelectApplication(uint32_t aid) {
    Abort();
    Deauthenticate();
    if (aid != 0 && !apps_.count(aid))
        return ApplicationNotFound;
    aid_ = aid;
    return Ok;
}

uint8_t DesfireCard::FormatPicc() {
    if (aid_ != 0 || !MasterAuthenticated())
        return AuthenticationError;
    if (config_ & 0x01)
        return PermissionDenied;  // formatting disabled
    // Removes the applications with their files; the card level keeps its key and settings.
    apps_.clear();
    return Ok;
}

// The storage byte goes by thresholds, not exact sizes: 6144 bytes report 0x18 like 4096, and
// everything below 4096 reports 0x16. It appears twice, once in the hardware part and once in the
// software part.
Bytes DesfireCard::Version() const {
    uint8_t storage = memory_ >= 8192 ? 0x1A : memory_ >= 4096 ? 0x18 : 0x16;
    Bytes hardware{0x04, 0x01, 0x01, 0x01, 0x00, storage, 0x05, 0x04, 0x01, 0x01, 0x01, 0x04, storage, 0x05};
    return Joined(hardware, Uid(), {0xBA, 0x54, 0xC0, 0x01, 0x00, 0x21, 0x26});  // batch number, week, year
}

uint8_t DesfireCard::GetCardUid(Bytes *uid) const {
    if (auth_ < 0)
        return AuthenticationError;
    *uid = Uid();
    return Ok;
}

uint8_t DesfireCard::SetConfiguration(uint8_t option, const Bytes &data) {
    if (aid_ != 0 || !MasterAuthenticated())
        return AuthenticationError;
    switch (option) {
        case 0:
            if (data.size() != 1)
                return LengthError;
            if (data[0] & ~0x03)
                return ParameterError;
            // Bit 0x01 is the one FormatPicc tests. Values with any bit above the lowest two were
            // refused above.
            config_ = data[0];
            return Ok;
        case 1:  // default key and version: kept by the reader model, no effect on new keys
            if (data.size() != 25)
                return LengthError;
            return Ok;
        case 2:  // user-defined ATS
            if (data.empty() || data.size() > 20)
                return LengthError;
            return Ok;
        default:
            return ParameterError;
    }
}

uint8_t DesfireCard::GetFileIds(Bytes *ids) const {
    const App *app = Current();
    if (aid_ == 0)
        return PermissionDenied;
    if (!(app->settings & 0x02) && !MasterAuthenticated())
        return AuthenticationError;
    for (const auto &[no, f] : app->files)
        ids->push_back(no);
    return Ok;
}

// Works for any file type and checks no access right. Multi-byte fields go out low byte first, so
// access 0x1234 is sent as 34 12. The record count and value limits are the committed ones, not
// those of an open transaction.
uint8_t DesfireCard::GetFileSettings(uint8_t no, Bytes *out) const {
    const File *file = nullptr;
    if (uint8_t s = FindFile(no, {}, &file))
        return s;
    const File &f = *file;
    out->push_back(f.type);
    out->push_back(f.comm);
    out->push_back(uint8_t(f.access));
    out->push_back(uint8_t(f.access >> 8));
    switch (f.type) {
        case Standard:
        case Backup:
            PutLe24(*out, uint32_t(f.data.size()));
            break;
        case Value:
            PutLe32(*out, uint32_t(f.lower));
            PutLe32(*out, uint32_t(f.upper));
            PutLe32(*out, uint32_t(f.limitedValue));
            out->push_back(f.limited ? 1 : 0);
            break;
        default:
            PutLe24(*out, uint32_t(f.recordSize));
            PutLe24(*out, uint32_t(f.maxRecords));
            PutLe24(*out, uint32_t(f.records.size()));
    }
    return Ok;
}

// One matching right is enough. Each right is a nibble of access, with right 0 at the top: in
// 0x12E4, rights 0 and 1 need keys 1 and 2, right 2 is free to all, and right 3 needs key 4. The
// nibble 0xF matches no key number, so it closes the right. With no key authenticated auth_ is
// negative and matches nothing, and the error then asks for authentication instead of denying
// permission.
uint8_t DesfireCard::Check(const File &f, std::initializer_list<Right> rights) const {
    for (Right r : rights) {
        unsigned key = f.access >> (4 * (3 - int(r))) & 0xF;
        if (key == 0xE || int(key) == auth_)
            return Ok;
    }
    return auth_ < 0 ? AuthenticationError : PermissionDenied;
}

// An empty type list accepts every type. The output pointer is set only on success.
uint8_t DesfireCard::FindFile(uint8_t no, std::initializer_list<FileType> types, const File **out) const {
    const App *app = Current();
    if (aid_ == 0)
        return PermissionDenied;  // files live in applications, not on the card level
    auto it = app->files.find(no);
    if (it == app->files.end())
        return FileNotFound;
    if (types.size() && std::find(types.begin(), types.end(), it->second.type) == types.end())
        return ParameterError;
    *out = &it->second;
    return Ok;
}

// The order of checks decides which error the reader sees: missing file, wrong type, missing
// right, then wrong communication mode. The mode must match exactly, even when the right is free.
uint8_t DesfireCard::OpenFile(uint8_t no, std::initializer_list<FileType> types, std::initializer_list<Right> rights,
                              uint8_t comm, const File **out) const {
    const File *f = nullptr;
    if (uint8_t s = FindFile(no, types, &f))
        return s;
    if (uint8_t s = Check(*f, rights))
        return s;
    if (comm != f->comm)
        return IntegrityError;  // the reader cannot unwrap what the card sends
    *out = f;
    return Ok;
}

uint8_t DesfireCard::ChangeFileSettings(uint8_t no, uint8_t comm, uint16_t access) {
    File *f = nullptr;
    if (uint8_t s = FindFile(no, {}, &f))
        return s;
    // Leaves modes 0, 1 and 3, the same set CreateFile accepts.
    if (comm == 2 || comm > 3)
        return ParameterError;
    if (uint8_t s = Check(*f, {ChangeRight}))
        return s;
    // Takes effect at once; neither Commit nor Abort touches these two fields.
    f->comm = comm;
    f->access = access;
    return Ok;
}

uint8_t DesfireCard::CreateFile(uint8_t no, const File &f) {
    App *app = Current();
    if (aid_ == 0)
        return PermissionDenied;
    if (!(app->settings & 0x04) && !MasterAuthenticated())
        return AuthenticationError;
    if (no > 31 || f.comm == 2 || f.comm > 3)
        return ParameterError;
    if (app->files.count(no))
        return DuplicateError;
    // The full cost is tested before the insertion, so a refused file leaves the application
    // unchanged.
    if (FileCost(f) > FreeMemory())
        return OutOfEeprom;
    File &g = app->files[no] = f;
    // The pending copies must start equal to the current contents. A first write that covers only
    // part of a backup file would otherwise commit whatever the caller had left in the rest of
    // shadow.
    g.shadow = g.data;
    g.pending = g.value;
    g.pendingRecords = g.records;
    return Ok;
}

uint8_t DesfireCard::DeleteFile(uint8_t no) {
    App *app = Current();
    if (aid_ == 0)
        return PermissionDenied;
    if (!(app->settings & 0x04) && !MasterAuthenticated())
        return AuthenticationError;
    // Removed at once, outside the transaction, so Abort does not bring the file back.
    if (!app->files.erase(no))
        return FileNotFound;
    return Ok;
}

// Reads the committed data, so a backup file shows its old contents until Commit.
uint8_t DesfireCard::ReadData(uint8_t no, uint8_t comm, size_t offset, size_t length, Bytes *out) const {
    const File *file = nullptr;
    if (uint8_t s = OpenFile(no, {Standard, Backup}, {ReadRight, ReadWriteRight}, comm, &file))
        return s;
    const File &f = *file;
    if (offset > f.data.size() || (length && offset + length > f.data.size()))
        return BoundaryError;
    // Length 0 means the rest of the file: from offset 10 of a 32-byte file it gives 22 bytes, and
    // from offset 32 it succeeds with none.
    size_t n = length ? length : f.data.size() - offset;
    out->assign(f.data.begin() + long(offset), f.data.begin() + long(offset + n));
    return Ok;
}

uint8_t DesfireCard::WriteData(uint8_t no, uint8_t comm, size_t offset, const Bytes &data) {
    File *file = nullptr;
    if (uint8_t s = OpenFile(no, {Standard, Backup}, {WriteRight, ReadWriteRight}, comm, &file))
        return s;
    File &f = *file;
    if (data.empty())
        return LengthError;
    if (offset + data.size() > f.data.size())
        return BoundaryError;
    // A standard file is written directly and never marked dirty, so Abort can't undo it. A backup
    // file collects its writes in shadow.
    Bytes &target = f.type == Backup ? f.shadow : f.data;
    std::copy(data.begin(), data.end(), target.begin() + long(offset));
    if (f.type == Backup)
        f.dirty = true;
    return Ok;
}

// Any one of the three rights will do, and the result is the committed value, not the pending one.
uint8_t DesfireCard::GetValue(uint8_t no, uint8_t comm, int32_t *value) const {
    const File *f = nullptr;
    if (uint8_t s = OpenFile(no, {Value}, {ReadRight, WriteRight, ReadWriteRight}, comm, &f))
        return s;
    *value = f->value;
    return Ok;
}

// Kind 0 is credit, 1 limited credit and 2 debit. The amount is never negative; the kind gives the
// direction.
uint8_t DesfireCard::ChangeValue(uint8_t no, uint8_t comm, int32_t amount, int kind) {
    // Credit needs read-and-write, limited credit write, debit any right.
    File *file = nullptr;
    uint8_t s = kind == 0   ? OpenFile(no, {Value}, {ReadWriteRight}, comm, &file)
                : kind == 1 ? OpenFile(no, {Value}, {WriteRight, ReadWriteRight}, comm, &file)
                            : OpenFile(no, {Value}, {ReadRight, WriteRight, ReadWriteRight}, comm, &file);
    if (s)
        return s;
    File &f = *file;
    if (kind == 1 && (!f.limited || f.limitedUsed))
        return PermissionDenied;
    if (amount < 0)
        return ParameterError;
    // Starts from pending, so operations in one transaction add up: from 100, a debit of 30 and a
    // credit of 10 leave 80 pending while GetValue still returns 100. The sum is made in 64 bits
    // because two large int32_t values could overflow before the limits are checked.
    int64_t next = int64_t(f.pending) + (kind == 2 ? -int64_t(amount) : int64_t(amount));
    if (kind == 1 && amount > f.limitedValue)
        return BoundaryError;
    if (next > f.upper || next < f.lower)
        return BoundaryError;
    f.pending = int32_t(next);
    // Allows one limited credit per transaction; Commit and Abort clear the flag.
    if (kind == 1)
        f.limitedUsed = true;
    f.dirty = true;
    return Ok;
}

// The first write of a transaction adds a zero-filled record, and later writes fill in that same
// record until Commit or Abort closes it. Bytes not written stay zero.
uint8_t DesfireCard::WriteRecord(uint8_t no, uint8_t comm, size_t offset, const Bytes &data) {
    File *file = nullptr;
    if (uint8_t s = OpenFile(no, {Linear, Cyclic}, {WriteRight, ReadWriteRight}, comm, &file))
        return s;
    File &f = *file;
    if (data.empty())
        return LengthError;
    if (offset + data.size() > f.recordSize)
        return BoundaryError;
    if (!f.recordOpen) {
        // A linear file that is full takes no more records; a cyclic one drops its oldest (it keeps
        // one record free for the one being written).
        if (f.type == Linear && f.pendingRecords.size() >= f.maxRecords)
            return BoundaryError;
        // With maxRecords 4, a file holding 3 records loses the oldest and gains the new one, so
        // it stays at 3.
        if (f.type == Cyclic && f.pendingRecords.size() >= f.maxRecords - 1)
            f.pendingRecords.erase(f.pendingRecords.begin());
        f.pendingRecords.push_back(Bytes(f.recordSize, 0x00));
        f.recordOpen = true;
    }
    // The record written is always the last one, which the block above or an earlier call has
    // opened.
    std::copy(data.begin(), data.end(), f.pendingRecords.back().begin() + long(offset));
    f.dirty = true;
    return Ok;
}

uint8_t DesfireCard::ReadRecords(uint8_t no, uint8_t comm, size_t offset, size_t count, Bytes *out) const {
    const File *file = nullptr;
    if (uint8_t s = OpenFile(no, {Linear, Cyclic}, {ReadRight, ReadWriteRight}, comm, &file))
        return s;
    const File &f = *file;
    size_t have = f.records.size();
    if (offset >= have)
        return BoundaryError;
    // With 5 records, offset 1 and count 2, the loop below copies indexes 2 and 3 and skips the
    // newest, index 4. Count 0 takes all from the offset back, here indexes 0 to 3.
    size_t n = count ? count : have - offset;
    if (offset + n > have)
        return BoundaryError;
    // Oldest first, ending with the record `offset` back from the newest.
    for (size_t i = have - offset - n; i < have - offset; ++i)
        out->insert(out->end(), f.records[i].begin(), f.records[i].end());
    return Ok;
}

uint8_t DesfireCard::ClearRecordFile(uint8_t no) {
    File *file = nullptr;
    if (uint8_t s = FindFile(no, {Linear, Cyclic}, &file))
        return s;
    File &f = *file;
    if (uint8_t s = Check(f, {ReadWriteRight}))
        return s;
    // Only the pending list is emptied, so the records stay readable until Commit and Abort keeps
    // them. Closing the open record makes the next write add a new one instead of reaching for the
    // back of an empty list.
    f.pendingRecords.clear();
    f.recordOpen = false;
    f.dirty = true;
    return Ok;
}

uint8_t DesfireCard::ReopenNewestRecord(uint8_t no) {
    File *file = nullptr;
    if (uint8_t s = FindFile(no, {Linear, Cyclic}, &file))
        return s;
    File &f = *file;
    if (f.records.empty())
        return BoundaryError;
    // Starts again from the committed records, which drops record writes still pending. With
    // recordOpen set, the next WriteRecord overwrites the newest record in place instead of adding
    // one.
    f.pendingRecords = f.records;
    f.recordOpen = true;
    f.dirty = true;
    return Ok;
}

// Covers the files of the selected application only; at card level there are none and it just
// returns Ok.
uint8_t DesfireCard::Commit() {
    App *app = Current();
    if (!app)
        return ApplicationNotFound;
    for (auto &[no, f] : app->files) {
        if (!f.dirty)
            continue;
        switch (f.type) {
            case Backup:
                f.data = f.shadow;
                break;
            case Value:
                // What was debited in this transaction may come back by one limited credit.
                if (f.limited)
                    f.limitedValue = f.pending < f.value ? f.value - f.pending : 0;
                // The limit above is the drop from the old value, so value may be replaced only
                // after it: 100 with 70 pending gives a limit of 30, then value becomes 70. A
                // transaction that ends level or higher sets the limit to 0.
                f.value = f.pending;
                f.limitedUsed = false;
                break;
            case Linear:
            case Cyclic:
                f.records = f.pendingRecords;
                break;
            default:
                break;
        }
        // Closes the record, so the next WriteRecord adds a new one instead of changing the
        // committed one.
        f.recordOpen = false;
        f.dirty = false;
    }
    return Ok;
}

// Restores all pending copies whatever the file type, since those a type does not use already
// equal their originals. The limited credit limit needs no restoring because only Commit changes
// it.
uint8_t DesfireCard::Abort() {
    App *app = Current();
    if (!app)
        return ApplicationNotFound;
    for (auto &[no, f] : app->files) {
        if (!f.dirty)
            continue;
        f.shadow = f.data;
        f.pending = f.value;
        f.limitedUsed = false;
        f.pendingRecords = f.records;
        f.recordOpen = false;
        f.dirty = false;
    }
    return Ok;
}

// Writes the committed state with the key count but no key bytes. File contents appear for
// standard files only; other types give just their number, type and any ISO id.
void DesfireCard::SaveJson(nlohmann::json &j) const {
    j["selected_aid"] = aid_;
    j["authenticated_key"] = auth_;
    j["free_memory"] = FreeMemory();
    nlohmann::json apps = nlohmann::json::array();
    for (const auto &[aid, app] : apps_) {
        nlohmann::json a;
        a["aid"] = aid;
        a["settings"] = app.settings;
        a["keys"] = app.keys.size();
        a["crypto"] = app.crypto;
        nlohmann::json files = nlohmann::json::array();
        if (app.isoIds) {
            // High byte first, so an isoFid of 0x1234 is written as the bytes 12 34.
            a["iso_fid"] = ToHex(Bytes{uint8_t(app.isoFid >> 8), uint8_t(app.isoFid)});
            a["df_name"] = ToHex(app.dfName);
        }
        for (const auto &[no, f] : app.files) {
            nlohmann::json file{{"no", no}, {"type", f.type}};
            if (f.isoId)
                file["iso_id"] = ToHex(Bytes{uint8_t(*f.isoId >> 8), uint8_t(*f.isoId)});
            if (f.type == Standard)
                file["data"] = ToHex(f.data);
            files.push_back(file);
        }
        a["files"] = files;
        apps.push_back(a);
    }
    j["applications"] = apps;
}

}  // namespace qxsim
