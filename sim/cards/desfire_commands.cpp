// The reader's DESFire EV1 commands (0xA3-0xC2) on the card of its ISO 14443-4 link, the settings
// it stores (0xC3, 0xC4, 0x86, 0x87), its high-level commands (0xC5-0xCA) that select, authenticate
// and commit by themselves, and the continuation request 0xCF of long reads.
//
// Replies carry the card's status code as the reader status (0x11 when no DESFire card with that
// CID is in the protocol). A read reply is status, more flag, data (a refused read: its status and
// a more flag of 0, no data); a long read comes in parts of
// 59 data bytes, the more flag 0xAF (card reads) or 0xFF (high-level reads) while parts remain,
// each further part fetched with 0xCF. Any other DESFire command drops the parts not yet fetched.
#include <stdexcept>

#include "../core/codes.h"
#include "../core/json_number.h"
#include "../core/reader_state.h"
#include "desfire_ev1.h"

namespace qxsim {

using namespace desfire;

namespace {

constexpr size_t kPart = 59;
constexpr uint8_t kCardMore = 0xAF;
constexpr uint8_t kHighLevelMore = 0xFF;

bool IsDesfire(const Card &c) {
    return dynamic_cast<const DesfireCard *>(&c) != nullptr;
}

DesfireCard *CardOf(Context &c) {
    return dynamic_cast<DesfireCard *>(Layer4(c.st, c.p()[0]));
}

// A refused read keeps the read layout: status, more flag 0.
Bytes ReadRefused(uint8_t st) {
    return Bytes{st, 0x00};
}

Bytes With(uint8_t st, const Bytes &data) {
    Bytes r{st};
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// First part of a read reply; the others wait for the continuation request.
Bytes Parts(ReaderState &st, const Bytes &data, uint8_t more) {
    auto &pending = st.parts.desfire.pending;
    pending.clear();
    size_t n = data.size();
    for (size_t at = 0; at == 0 || at < n; at += kPart) {
        size_t len = std::min(kPart, n - at);
        Bytes part{status::Ok, uint8_t(at + len < n ? more : 0x00)};
        part.insert(part.end(), data.begin() + long(at), data.begin() + long(at + len));
        pending.push_back(part);
    }
    Bytes first = pending.front();
    pending.pop_front();
    return first;
}

// A card command: payload of exactly `size` bytes (0 = any size of at least 1), CID first.
using Op = std::function<Bytes(Context &, DesfireCard &)>;
Handler CardCommand(size_t size, Op op) {
    return [size, op = std::move(op)](Context &c) -> std::optional<Bytes> {
        c.st.parts.desfire.pending.clear();
        c.st.parts.desfire.hl_record.reset();
        const Bytes &p = c.p();
        if (p.empty() || (size && p.size() != size) || p[0] > 14)
            return Status(status::ParamRange);
        DesfireCard *card = CardOf(c);
        if (!card)
            return Status(status::NoCard);
        return op(c, *card);
    };
}

std::optional<Bytes> Authenticate(Context &c) {
    const Bytes &p = c.p();
    if (p.size() < 3 || p[1] > 2 || p.size() != 3 + (p[1] == 1 ? 24u : 16u))
        return Status(status::ParamRange);
    static const Handler run = CardCommand(
        0, [](Context &ctx, DesfireCard &d) { return Status(d.Authenticate(ctx.p()[1], ctx.p()[2], &ctx.p()[3])); });
    return run(c);
}

DesfireCard::File FileOf(DesfireCard::FileType type, uint8_t comm, uint16_t access) {
    DesfireCard::File f;
    f.type = type;
    f.comm = comm;
    f.access = access;
    return f;
}

// --- High-level commands ---------------------------------------------------------------------

// Brings the card to the application, authenticated with the stored key of that slot (as key
// number `slot`). Returns the failing status or 0.
uint8_t Prepare(Context &c, uint8_t cid, uint32_t aid, uint8_t slot, DesfireCard **out) {
    c.st.parts.desfire.pending.clear();
    if (cid > 14 || slot > 13)
        return status::ParamRange;
    auto *card = dynamic_cast<DesfireCard *>(Layer4OrActivate(c.st, cid, IsDesfire));
    if (!card)
        return status::NoCard;
    const auto &key = c.st.parts.desfire.keys[slot];
    if (!key)
        return status::NoAuth;  // nothing stored in that slot
    if (uint8_t s = card->SelectApplication(aid))
        return s;
    if (uint8_t s = card->Authenticate(key->crypto, slot, key->key.data()))
        return s;
    *out = card;
    return 0;
}

// Reads a file of any type the way the reader's high-level read does: data files from an offset,
// a value file as 4 bytes, record files `length` records from `offset`. ParamRange for a type
// beyond the record files.
uint8_t ReadAnyFile(DesfireCard &d, uint8_t no, uint8_t type, uint8_t comm, size_t offset, size_t length, Bytes *out) {
    if (type <= DesfireCard::Backup)
        return d.ReadData(no, comm, offset, length, out);
    if (type == DesfireCard::Value) {
        int32_t v = 0;
        uint8_t s = d.GetValue(no, comm, &v);
        PutLe32(*out, uint32_t(v));
        return s;
    }
    if (type <= DesfireCard::Cyclic)
        return d.ReadRecords(no, comm, offset, length, out);
    return status::ParamRange;
}

}  // namespace

std::optional<Bytes> DesfireClearRecordFile(Context &c) {
    static const Handler run =
        CardCommand(2, [](Context &ctx, DesfireCard &d) { return Status(d.ClearRecordFile(ctx.p()[1])); });
    return run(c);
}

std::optional<Bytes> DesfireHlRead(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 17)
        return Status(status::ParamRange);
    DesfireCard *d = nullptr;
    if (uint8_t s = Prepare(c, p[0], GetLe24(p, 1), p[4], &d))
        return ReadRefused(s);
    Bytes data;
    uint8_t s = ReadAnyFile(*d, p[5], p[6], p[7], GetLe24(p, 8), GetLe24(p, 11), &data);
    if (s == status::ParamRange)
        return Status(s);
    if (s)
        return ReadRefused(s);
    return Parts(c.st, data, kHighLevelMore);
}

std::optional<Bytes> DesfireHlWrite(Context &c) {
    const Bytes &p = c.p();
    if (p.size() < 15 || p.size() != 14 + GetLe24(p, 11))
        return Status(status::ParamRange);
    DesfireCard *d = nullptr;
    if (uint8_t s = Prepare(c, p[0], GetLe24(p, 1), p[4], &d))
        return Status(s);
    uint8_t no = p[5], type = p[6], comm = p[7];
    uint32_t aid = GetLe24(p, 1);
    size_t offset = GetLe24(p, 8);
    Bytes data(p.begin() + 14, p.end());
    auto &inParts = c.st.parts.desfire.hl_record;
    uint8_t s;
    // Each part is a transaction of its own: the next part selects and authenticates again. A part
    // that goes on where the last one ended fills the same record.
    if (type <= DesfireCard::Backup) {
        inParts.reset();
        s = d->WriteData(no, comm, offset, data);
    } else if (type == DesfireCard::Linear || type == DesfireCard::Cyclic) {
        bool goesOn = inParts && offset > 0 && inParts->uid == d->Uid() && inParts->aid == aid && inParts->file == no &&
                      inParts->next == offset;
        inParts.reset();
        s = goesOn ? d->ReopenNewestRecord(no) : desfire::Ok;
        if (!s)
            s = d->WriteRecord(no, comm, offset, data);
        if (!s)
            s = d->Commit();
        if (!s)
            inParts = DesfireReaderSettings::RecordInParts{d->Uid(), aid, no, offset + data.size()};
        return Status(s);
    } else {
        return Status(type == DesfireCard::Value ? ParameterError : status::ParamRange);
    }
    return Status(s ? s : d->Commit());
}

std::optional<Bytes> DesfireHlClearReads(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 6)
        return Status(status::ParamRange);
    DesfireCard *d = nullptr;
    if (uint8_t s = Prepare(c, p[0], GetLe24(p, 1), p[4], &d))
        return Status(s);
    uint8_t s = d->ClearRecordFile(p[5]);
    return Status(s ? s : d->Commit());
}

// The reader reads the file of its stored file setting (AID, key number, file, type, communication,
// offset, length) with the key stored in the slot of that key number, on a copy of the card so
// that the card's own session stays as it was. Without a stored file setting: the UID.
std::optional<Bytes> DesfireCard::ReportData(const ReaderState &st) const {
    const auto &fs = st.parts.desfire.file_setting;
    if (!fs)
        return ReportedUid(st);
    const std::array<uint8_t, 16> &f = *fs;
    uint8_t keyNo = f[3];
    if (keyNo >= st.parts.desfire.keys.size() || !st.parts.desfire.keys[keyNo])
        return std::nullopt;
    const DesfireStoredKey &key = *st.parts.desfire.keys[keyNo];
    DesfireCard copy(*this);
    Bytes data;
    if (copy.SelectApplication(GetLe24(f.data())) || copy.Authenticate(key.crypto, keyNo, key.key.data()) ||
        ReadAnyFile(copy, f[4], f[5], f[6], GetLe24(f.data() + 7), GetLe24(f.data() + 10), &data))
        return std::nullopt;
    return data;
}

namespace {

// --- Card commands: the card's answer to one command, its payload checked for size -------------

Bytes ChangeKeySettings(Context &c, DesfireCard &d) {
    return Status(d.ChangeKeySettings(c.p()[1]));
}

Bytes GetKeySettings(Context &, DesfireCard &d) {
    uint8_t s = 0, k = 0, m = 0;
    uint8_t st = d.GetKeySettings(&s, &k, &m);
    return st ? Status(st) : Bytes{status::Ok, s, k, m};
}

Bytes ChangeKey(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    return Status(d.ChangeKey(p[1], p[2], p[3], &p[4], &p[28]));
}

Bytes GetKeyVersion(Context &c, DesfireCard &d) {
    uint8_t v = 0;
    uint8_t st = d.GetKeyVersion(c.p()[1], &v);
    return st ? Status(st) : Bytes{status::Ok, v};
}

Bytes CreateApplication(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    return Status(d.CreateApplication(GetLe24(p, 1), p[4], p[5], p[6]));
}

Bytes DeleteApplication(Context &c, DesfireCard &d) {
    return Status(d.DeleteApplication(GetLe24(c.p(), 1)));
}

Bytes GetApplicationIds(Context &, DesfireCard &d) {
    std::vector<uint32_t> aids;
    if (uint8_t st = d.GetApplicationIds(&aids))
        return Status(st);
    Bytes r{status::Ok, uint8_t(aids.size())};
    for (uint32_t a : aids)
        PutLe24(r, a);
    return r;
}

Bytes SelectApplication(Context &c, DesfireCard &d) {
    return Status(d.SelectApplication(GetLe24(c.p(), 1)));
}

Bytes FormatPicc(Context &, DesfireCard &d) {
    return Status(d.FormatPicc());
}

Bytes GetVersion(Context &, DesfireCard &d) {
    return With(status::Ok, d.Version());
}

Bytes GetFreeMem(Context &, DesfireCard &d) {
    size_t m = d.FreeMemory();
    return Bytes{status::Ok, uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16)};
}

Bytes GetCardUid(Context &, DesfireCard &d) {
    Bytes uid;
    uint8_t st = d.GetCardUid(&uid);
    return st ? Status(st) : With(status::Ok, uid);
}

Bytes SetConfiguration(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    if (p.size() < 3 || p.size() != 3 + size_t(p[2]))
        return Status(status::ParamRange);
    return Status(d.SetConfiguration(p[1], Bytes(p.begin() + 3, p.end())));
}

Bytes GetFileIds(Context &, DesfireCard &d) {
    Bytes ids;
    if (uint8_t st = d.GetFileIds(&ids))
        return Status(st);
    Bytes r{status::Ok, uint8_t(ids.size())};
    r.insert(r.end(), ids.begin(), ids.end());
    return r;
}

Bytes GetFileSettings(Context &c, DesfireCard &d) {
    Bytes s;
    uint8_t st = d.GetFileSettings(c.p()[1], &s);
    return st ? Status(st) : With(status::Ok, s);
}

Bytes ChangeFileSettings(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    return Status(d.ChangeFileSettings(p[1], p[2], uint16_t(p[3] | p[4] << 8)));
}

Bytes CreateDataFile(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    if (p[2] > 1)
        return Status(ParameterError);
    auto file = FileOf(DesfireCard::FileType(p[2]), p[3], uint16_t(p[4] | p[5] << 8));
    size_t size = GetLe24(p, 6);
    if (size == 0)
        return Status(ParameterError);
    file.data.assign(size, 0x00);
    return Status(d.CreateFile(p[1], file));
}

Bytes CreateValueFile(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    auto file = FileOf(DesfireCard::Value, p[2], uint16_t(p[3] | p[4] << 8));
    file.lower = int32_t(GetLe32(p, 5));
    file.upper = int32_t(GetLe32(p, 9));
    file.value = int32_t(GetLe32(p, 13));
    file.limited = p[17] & 0x01;
    if (file.lower > file.upper || file.value < file.lower || file.value > file.upper)
        return Status(BoundaryError);
    return Status(d.CreateFile(p[1], file));
}

Bytes CreateRecordFile(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    // Record type 0 linear, 1 cyclic (3 and 4, the file type numbers, are taken as well).
    uint8_t kind = p[2] >= 3 ? uint8_t(p[2] - 3) : p[2];
    if (kind > 1)
        return Status(ParameterError);
    auto file = FileOf(kind ? DesfireCard::Cyclic : DesfireCard::Linear, p[3], uint16_t(p[4] | p[5] << 8));
    file.recordSize = GetLe24(p, 6);
    file.maxRecords = GetLe24(p, 9);
    if (file.recordSize == 0 || file.maxRecords < (kind ? 2u : 1u))
        return Status(ParameterError);
    return Status(d.CreateFile(p[1], file));
}

Bytes DeleteFile(Context &c, DesfireCard &d) {
    return Status(d.DeleteFile(c.p()[1]));
}

Bytes ReadData(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    Bytes data;
    if (uint8_t st = d.ReadData(p[1], p[2], GetLe24(p, 3), GetLe24(p, 6), &data))
        return ReadRefused(st);
    return Parts(c.st, data, kCardMore);
}

// Write data and write record: CID, file, communication, offset (3), length (3), the data.
template <bool kRecord>
Bytes WriteFile(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    if (p.size() < 9 || p.size() != 9 + GetLe24(p, 6))
        return Status(LengthError);
    Bytes data(p.begin() + 9, p.end());
    return Status(kRecord ? d.WriteRecord(p[1], p[2], GetLe24(p, 3), data)
                          : d.WriteData(p[1], p[2], GetLe24(p, 3), data));
}

Bytes GetValue(Context &c, DesfireCard &d) {
    int32_t v = 0;
    if (uint8_t st = d.GetValue(c.p()[1], c.p()[2], &v))
        return Status(st);
    Bytes r{status::Ok};
    PutLe32(r, uint32_t(v));
    return r;
}

// Credit (0), limited credit (1) and debit (2) of a value file.
template <int kKind>
Bytes ChangeValue(Context &c, DesfireCard &d) {
    return Status(d.ChangeValue(c.p()[1], c.p()[2], int32_t(GetLe32(c.p(), 3)), kKind));
}

Bytes ReadRecord(Context &c, DesfireCard &d) {
    const Bytes &p = c.p();
    Bytes data;
    if (uint8_t st = d.ReadRecords(p[1], p[2], GetLe24(p, 3), GetLe24(p, 6), &data))
        return ReadRefused(st);
    return Parts(c.st, data, kCardMore);
}

Bytes CommitTransaction(Context &, DesfireCard &d) {
    return Status(d.Commit());
}

Bytes AbortTransaction(Context &, DesfireCard &d) {
    return Status(d.Abort());
}

// --- Settings the reader keeps -----------------------------------------------------------------

std::optional<Bytes> KeySetting(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 26 || p[0] > 13 || p[1] > 2)
        return Status(status::ParamRange);
    DesfireStoredKey k;
    k.crypto = p[1];
    std::copy(p.begin() + 2, p.end(), k.key.begin());
    c.st.parts.desfire.keys[p[0]] = k;
    return Status(status::Ok);
}

std::optional<Bytes> FileSetting(Context &c) {
    if (c.p().size() != 16)
        return Status(status::ParamRange);
    std::array<uint8_t, 16> s;
    std::copy(c.p().begin(), c.p().end(), s.begin());
    c.st.parts.desfire.file_setting = s;
    return Status(status::Ok);
}

std::optional<Bytes> SaveDesfire4Key(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 18)
        return Status(status::ParamRange);
    std::array<uint8_t, 17> k;
    std::copy(p.begin() + 1, p.end(), k.begin());
    c.st.parts.desfire.df4_keys[p[0]] = k;
    return Status(status::Ok);
}

std::optional<Bytes> SaveDesfire4ReadParameter(Context &c) {
    if (c.p().size() != 9)
        return Status(status::ParamRange);
    std::array<uint8_t, 9> s;
    std::copy(c.p().begin(), c.p().end(), s.begin());
    c.st.parts.desfire.df4_read = s;
    return Status(status::Ok);
}

// --- High-level value commands and the continuation of long reads ------------------------------

std::optional<Bytes> HlGetValue(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != 7)
        return Status(status::ParamRange);
    DesfireCard *d = nullptr;
    if (uint8_t s = Prepare(c, p[0], GetLe24(p, 1), p[4], &d))
        return Status(s);
    int32_t v = 0;
    if (uint8_t s = d->GetValue(p[5], p[6], &v))
        return Status(s);
    Bytes r{status::Ok};
    PutLe32(r, uint32_t(v));
    return r;
}

// High-level credit (12 bytes, the last one asks for a limited credit) and debit (11 bytes).
template <bool kDebit>
std::optional<Bytes> HlChangeValue(Context &c) {
    const Bytes &p = c.p();
    if (p.size() != (kDebit ? 11u : 12u))
        return Status(status::ParamRange);
    DesfireCard *d = nullptr;
    if (uint8_t s = Prepare(c, p[0], GetLe24(p, 1), p[4], &d))
        return Status(s);
    int kind = kDebit ? 2 : (p[11] ? 1 : 0);
    uint8_t s = d->ChangeValue(p[5], p[6], int32_t(GetLe32(p, 7)), kind);
    return Status(s ? s : d->Commit());
}

std::optional<Bytes> Continue(Context &c) {
    auto &pending = c.st.parts.desfire.pending;
    if (!c.p().empty())
        return Status(status::ParamRange);
    if (pending.empty())
        return Status(IllegalCommand);  // nothing left to fetch
    Bytes part = pending.front();
    pending.pop_front();
    return part;
}

}  // namespace

void RegisterDesfire(CommandTable &t) {
    const std::string f = "desfire";
    t.Add(cmd::DfAuthenticate, "MF_DFEV1_Authenticate", f, Authenticate);
    t.Add(cmd::DfChangeKeySettings, "MF_DFEV1_ChangeKeySettings", f, CardCommand(2, ChangeKeySettings));
    t.Add(cmd::DfGetKeySettings, "MF_DFEV1_GetKeySettings", f, CardCommand(1, GetKeySettings));
    t.Add(cmd::DfChangeKey, "MF_DFEV1_ChangeKey", f, CardCommand(52, ChangeKey));
    t.Add(cmd::DfGetKeyVersion, "MF_DFEV1_GetKeyVersion", f, CardCommand(2, GetKeyVersion));
    t.Add(cmd::DfCreateApplication, "MF_DFEV1_CreateApplication", f, CardCommand(7, CreateApplication));
    t.Add(cmd::DfDeleteApplication, "MF_DFEV1_DeleteApplication", f, CardCommand(4, DeleteApplication));
    t.Add(cmd::DfGetApplicationIds, "MF_DFEV1_GetApplicationIDs", f, CardCommand(1, GetApplicationIds));
    t.Add(cmd::DfSelectApplication, "MF_DFEV1_SelectApplication", f, CardCommand(4, SelectApplication));
    t.Add(cmd::DfFormatPicc, "MF_DFEV1_FormatPICC", f, CardCommand(1, FormatPicc));
    t.Add(cmd::DfGetVersion, "MF_DFEV1_GetVersion", f, CardCommand(1, GetVersion));
    t.Add(cmd::DfGetFreeMem, "MF_DFEV1_GetFreeMem", f, CardCommand(1, GetFreeMem));
    t.Add(cmd::DfGetCardUid, "MF_DFEV1_GetCardUID", f, CardCommand(1, GetCardUid));
    t.Add(cmd::DfSetConfiguration, "MF_DFEV1_SetConfiguration", f, CardCommand(0, SetConfiguration));
    t.Add(cmd::DfGetFileIds, "MF_DFEV1_GetFileIDs", f, CardCommand(1, GetFileIds));
    t.Add(cmd::DfGetFileSettings, "MF_DFEV1_GetFileSettings", f, CardCommand(2, GetFileSettings));
    t.Add(cmd::DfChangeFileSettings, "MF_DFEV1_ChangeFileSettings", f, CardCommand(6, ChangeFileSettings));
    t.Add(cmd::DfCreateDataFile, "MF_DFEV1_CreateDataFile", f, CardCommand(9, CreateDataFile));
    t.Add(cmd::DfCreateValueFile, "MF_DFEV1_CreateValueFile", f, CardCommand(18, CreateValueFile));
    t.Add(cmd::DfCreateRecordFile, "MF_DFEV1_CreateRecordFile", f, CardCommand(12, CreateRecordFile));
    t.Add(cmd::DfDeleteFile, "MF_DFEV1_DeleteFile", f, CardCommand(2, DeleteFile));
    t.Add(cmd::DfReadData, "MF_DFEV1_ReadData", f, CardCommand(9, ReadData));
    t.Add(cmd::DfWriteData, "MF_DFEV1_WriteData", f, CardCommand(0, WriteFile<false>));
    t.Add(cmd::DfGetValue, "MF_DFEV1_GetValue", f, CardCommand(3, GetValue));
    t.Add(cmd::DfCredit, "MF_DFEV1_Credit", f, CardCommand(7, ChangeValue<0>));
    t.Add(cmd::DfLimitedCredit, "MF_DFEV1_LimitedCredit", f, CardCommand(7, ChangeValue<1>));
    t.Add(cmd::DfDebit, "MF_DFEV1_Debit", f, CardCommand(7, ChangeValue<2>));
    t.Add(cmd::DfWriteRecord, "MF_DFEV1_WriteRecord", f, CardCommand(0, WriteFile<true>));
    t.Add(cmd::DfReadRecord, "MF_DFEV1_ReadRecord", f, CardCommand(12, ReadRecord));
    // DfClearRecordFile is shared with MF_RF (shared_codes.cpp).
    t.Add(cmd::DfCommitTransaction, "MF_DFEV1_CommitTransaction", f, CardCommand(1, CommitTransaction));
    t.Add(cmd::DfAbortTransaction, "MF_DFEV1_AbortTransaction", f, CardCommand(1, AbortTransaction));
    t.Add(cmd::DfKeySetting, "MF_DFEV1_KeySetting", f, KeySetting);
    t.Add(cmd::DfFileSetting, "MF_DFEV1_FileSetting", f, FileSetting);
    // DfHlRead, DfHlWrite and DfHlClearRecordFile are shared with MF_Antenna and the RC500 EEPROM
    // (shared_codes.cpp).
    t.Add(cmd::DfHlGetValue, "MF_DFEV1HL_GetValue", f, HlGetValue);
    t.Add(cmd::DfHlCredit, "MF_DFEV1HL_Credit", f, HlChangeValue<false>);
    t.Add(cmd::DfHlDebit, "MF_DFEV1HL_Debit", f, HlChangeValue<true>);
    t.Add(cmd::DfSaveDesfire4Key, "MF_DF_SaveDESFire4Key", f, SaveDesfire4Key);
    t.Add(cmd::DfSaveDesfire4ReadParameter, "MF_DF_SaveDESFire4ParameterForRead", f, SaveDesfire4ReadParameter);
    t.Add(cmd::DfContinue, "MF_DFEV1 continuation", f, Continue);
}

namespace {

// A standard data file of an application in a config: {"no", "size", "access" (4 hex digits), "data"}.
// An ISO file ID: 4 hex digits.
uint16_t IsoId(const nlohmann::json &v, const char *what) {
    const auto id = v.is_string() ? FromHex(v.get<std::string>()) : std::nullopt;
    if (!id || id->size() != 2)
        throw std::invalid_argument(std::string(what) + ": 4 hex digits");
    return uint16_t((*id)[0] << 8 | (*id)[1]);
}

std::pair<uint8_t, DesfireCard::File> StandardFileFromJson(const nlohmann::json &f) {
    const auto no = uint8_t(JsonWhole(f.at("no"), "files: no", 0, 31));
    DesfireCard::File file;
    const auto data = FromHex(f.value("data", ""));
    const auto access = FromHex(f.value("access", "EEEE"));
    if (!data || !access || access->size() != 2)
        throw std::invalid_argument("files: data is hex, access 4 hex digits");
    file.access = uint16_t((*access)[0] << 8 | (*access)[1]);
    file.data = *data;
    file.data.resize(JsonWhole<size_t>(f, "size", data->size(), 1, 65536));
    if (file.data.size() < data->size())
        throw std::invalid_argument("files: data is longer than size");
    file.shadow = file.data;
    if (f.contains("iso_id"))
        file.isoId = IsoId(f["iso_id"], "files: iso_id");
    return {no, file};
}

}  // namespace

std::shared_ptr<Card> MakeDesfire(const nlohmann::json &cfg) {
    auto uid = FromHex(cfg.value("uid", "04112233445566"));
    if (!uid || uid->size() != 7)
        throw std::invalid_argument("uid: 7 bytes of hex expected");
    auto card = std::make_shared<DesfireCard>(*uid, JsonWhole<size_t>(cfg, "memory", 8192, 1024, 65536));
    auto &picc = card->Picc();
    picc.crypto = JsonWhole<uint8_t>(cfg, "picc_crypto", picc.crypto, 0, 2);
    picc.settings = JsonWhole<uint8_t>(cfg, "picc_settings", picc.settings, 0, 255);
    if (cfg.contains("picc_key")) {
        auto k = FromHex(cfg["picc_key"].get<std::string>());
        if (!k || (k->size() != 16 && k->size() != 24))
            throw std::invalid_argument("picc_key: 16 or 24 bytes of hex");
        picc.keys[0].fill(0);
        std::copy(k->begin(), k->end(), picc.keys[0].begin());
    }
    for (const auto &a : cfg.value("applications", nlohmann::json::array())) {
        auto aid = uint32_t(JsonWhole(a.at("aid"), "applications: aid", 1, 0xFFFFFF));
        auto keys = JsonWhole<uint8_t>(a, "keys", 1, 1, 14);
        auto crypto = JsonWhole<uint8_t>(a, "crypto", 0, 0, 2);
        DesfireCard::App app;
        app.settings = JsonWhole<uint8_t>(a, "settings", 0x0F, 0, 255);
        app.crypto = crypto;
        app.keys.assign(keys, DesfireCard::Key{});
        app.versions.assign(keys, 0);
        if (a.contains("iso_fid")) {
            app.isoIds = true;
            app.isoFid = IsoId(a["iso_fid"], "applications: iso_fid");
            const auto name = FromHex(a.value("df_name", ""));
            if (!name || name->size() > 16)
                throw std::invalid_argument("applications: df_name is hex, at most 16 bytes");
            app.dfName = *name;
        }
        for (const auto &f : a.value("files", nlohmann::json::array())) {
            auto file = StandardFileFromJson(f);
            if (file.second.isoId.has_value() != app.isoIds)
                throw std::invalid_argument("files: iso_id is given exactly in applications with an iso_fid");
            app.files.insert(std::move(file));
        }
        card->Apps()[aid] = app;
    }
    return card;
}

}  // namespace qxsim
