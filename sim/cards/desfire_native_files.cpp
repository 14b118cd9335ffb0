// Native DESFire commands of files: listings and settings, the five file types, data, values and
// records, transactions.
//
// How the data of a file command travel follows the file: plain where one of the rights the command
// needs is free (0xE) or no session is open, otherwise the file's communication setting (0 plain,
// 1 MACed, 3 enciphered). ChangeFileSettings goes enciphered unless the change right is free.
#include <algorithm>

#include "desfire_native.h"

namespace qxsim::desfire_native {

using namespace desfire;
using Right = DesfireCard::Right;

namespace {

const DesfireCard::File *FileOf(DesfireCard &card, uint8_t no) {
    const DesfireCard::App *app = card.Current();
    if (!app || card.SelectedAid() == 0)
        return nullptr;
    auto it = app->files.find(no);
    return it == app->files.end() ? nullptr : &it->second;
}

uint8_t Comm(DesfireCard &card, uint8_t no) {
    const DesfireCard::File *f = FileOf(card, no);
    return f ? f->comm : 0;
}

Mode FileMode(DesfireCard &card, uint8_t no, std::initializer_list<Right> rights) {
    const DesfireCard::File *f = FileOf(card, no);
    if (!f || !card.Session().Active())
        return Mode::Plain;
    for (Right r : rights)
        if ((f->access >> (4 * (3 - int(r))) & 0xF) == 0xE)
            return Mode::Plain;
    return f->comm == 3 ? Mode::Enc : f->comm == 1 ? Mode::Mac : Mode::Plain;
}

constexpr std::initializer_list<Right> kRead = {DesfireCard::ReadRight, DesfireCard::ReadWriteRight};
constexpr std::initializer_list<Right> kWrite = {DesfireCard::WriteRight, DesfireCard::ReadWriteRight};
constexpr std::initializer_list<Right> kAny = {DesfireCard::ReadRight, DesfireCard::WriteRight,
                                               DesfireCard::ReadWriteRight};

Answer GetFileIds(DesfireCard &card, const Bytes &) {
    Answer a;
    a.status = card.GetFileIds(&a.data);
    return a;
}

Answer GetFileSettings(DesfireCard &card, const Bytes &c) {
    Answer a;
    a.status = card.GetFileSettings(c[1], &a.data);
    return a;
}

Answer ChangeFileSettings(DesfireCard &card, const Bytes &c) {
    const DesfireCard::File *f = FileOf(card, c[1]);
    if (!f)
        return Status(card.SelectedAid() == 0 ? PermissionDenied : FileNotFound);
    const bool free = (f->access & 0xF) == 0xE;
    if (!free && !card.Session().Active())
        return Status(AuthenticationError);
    auto plain = card.Session().Unwrap(c, 2, free ? Mode::Plain : Mode::Enc, 3);
    if (!plain || plain->size() < 5)
        return Status(plain ? LengthError : IntegrityError);
    return Status(card.ChangeFileSettings(c[1], (*plain)[2], uint16_t((*plain)[3] | (*plain)[4] << 8)));
}

// CD, CB, C1, C0: file number, [ISO file ID], communication, access rights, then the sizes.
Answer CreateFile(DesfireCard &card, const Bytes &c) {
    const DesfireCard::App *app = card.Current();
    const size_t at = app && app->isoIds ? 4 : 2;  // the communication setting
    const bool record = c[0] == 0xC1 || c[0] == 0xC0;
    if (c.size() != at + (record ? 9 : 6))
        return Status(LengthError);
    DesfireCard::File f;
    f.type = c[0] == 0xCD   ? DesfireCard::Standard
             : c[0] == 0xCB ? DesfireCard::Backup
             : c[0] == 0xC1 ? DesfireCard::Linear
                            : DesfireCard::Cyclic;
    f.comm = c[at];
    f.access = uint16_t(c[at + 1] | c[at + 2] << 8);
    if (record) {
        f.recordSize = GetLe24(c, at + 3);
        f.maxRecords = GetLe24(c, at + 6);
        if (f.recordSize == 0 || f.maxRecords < (f.type == DesfireCard::Cyclic ? 2 : 1))
            return Status(ParameterError);
    } else {
        f.data.assign(GetLe24(c, at + 3), 0x00);
    }
    if (at == 4) {
        f.isoId = uint16_t(c[2] | c[3] << 8);
        for (const auto &[no, other] : app->files)
            if (other.isoId == f.isoId)
                return Status(DuplicateError);
    }
    return Status(card.CreateFile(c[1], f));
}

Answer CreateValueFile(DesfireCard &card, const Bytes &c) {
    DesfireCard::File f;
    f.type = DesfireCard::Value;
    f.comm = c[2];
    f.access = uint16_t(c[3] | c[4] << 8);
    f.lower = int32_t(GetLe32(c, 5));
    f.upper = int32_t(GetLe32(c, 9));
    f.value = int32_t(GetLe32(c, 13));
    f.limited = c[17] & 0x01;
    if (f.lower > f.upper || f.value < f.lower || f.value > f.upper || (c[17] & ~0x01))
        return Status(BoundaryError);
    return Status(card.CreateFile(c[1], f));
}

Answer DeleteFile(DesfireCard &card, const Bytes &c) {
    return Status(card.DeleteFile(c[1]));
}

Answer ReadData(DesfireCard &card, const Bytes &c) {
    Answer a;
    a.status = card.ReadData(c[1], Comm(card, c[1]), GetLe24(c, 2), GetLe24(c, 5), &a.data);
    a.mode = FileMode(card, c[1], kRead);
    return a;
}

Answer ReadRecords(DesfireCard &card, const Bytes &c) {
    Answer a;
    a.status = card.ReadRecords(c[1], Comm(card, c[1]), GetLe24(c, 2), GetLe24(c, 5), &a.data);
    a.mode = FileMode(card, c[1], kRead);
    return a;
}

// 3D and 3B: file number, offset, length, then the data as the file's setting secures them.
size_t WriteLength(DesfireCard &card, const Bytes &c) {
    return 8 + card.Session().WireLength(GetLe24(c, 5), FileMode(card, c[1], kWrite));
}

Answer Write(DesfireCard &card, const Bytes &c) {
    const size_t length = GetLe24(c, 5);
    auto plain = card.Session().Unwrap(c, 8, FileMode(card, c[1], kWrite), length);
    if (!plain)
        return Status(IntegrityError);
    if (plain->size() < 8 + length)
        return Status(LengthError);
    Bytes data(plain->begin() + 8, plain->begin() + 8 + long(length));
    const uint8_t comm = Comm(card, c[1]);
    return Status(c[0] == 0x3D ? card.WriteData(c[1], comm, GetLe24(c, 2), data)
                               : card.WriteRecord(c[1], comm, GetLe24(c, 2), data));
}

Answer GetValue(DesfireCard &card, const Bytes &c) {
    int32_t value = 0;
    const uint8_t s = card.GetValue(c[1], Comm(card, c[1]), &value);
    const auto v = uint32_t(value);
    return Answer{s,
                  Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)},
                  FileMode(card, c[1], kAny),
                  true,
                  {}};
}

// 0C credit (read-and-write right), 1C limited credit (write), DC debit (any): file number, value.
Answer ChangeValue(DesfireCard &card, const Bytes &c) {
    const int kind = c[0] == 0x0C ? 0 : c[0] == 0x1C ? 1 : 2;
    const std::initializer_list<Right> credit = {DesfireCard::ReadWriteRight};
    const Mode mode = FileMode(card, c[1], kind == 0 ? credit : kind == 1 ? kWrite : kAny);
    if (c.size() != 2 + card.Session().WireLength(4, mode))
        return Status(LengthError);
    auto plain = card.Session().Unwrap(c, 2, mode, 4);
    if (!plain)
        return Status(IntegrityError);
    return Status(card.ChangeValue(c[1], Comm(card, c[1]), int32_t(GetLe32(*plain, 2)), kind));
}

Answer ClearRecordFile(DesfireCard &card, const Bytes &c) {
    return Status(card.ClearRecordFile(c[1]));
}

Answer Commit(DesfireCard &card, const Bytes &) {
    return Status(card.Commit());
}

Answer Abort(DesfireCard &card, const Bytes &) {
    return Status(card.Abort());
}

constexpr Command kFileCommands[] = {
    {0x6F, 1, 1, true, GetFileIds},
    {0xF5, 2, 2, true, GetFileSettings},
    {0x5F, 5, 18, false, ChangeFileSettings},
    {0xCD, 7, 10, true, CreateFile},
    {0xCB, 7, 10, true, CreateFile},
    {0xC1, 10, 13, true, CreateFile},
    {0xC0, 10, 13, true, CreateFile},
    {0xCC, 18, 18, true, CreateValueFile},
    {0xDF, 2, 2, true, DeleteFile},
    {0xBD, 8, 8, true, ReadData},
    {0xBB, 8, 8, true, ReadRecords},
    {0x3D, 9, SIZE_MAX, false, Write, WriteLength},
    {0x3B, 9, SIZE_MAX, false, Write, WriteLength},
    {0x6C, 2, 2, true, GetValue},
    {0x0C, 6, 22, false, ChangeValue},
    {0x1C, 6, 22, false, ChangeValue},
    {0xDC, 6, 22, false, ChangeValue},
    {0xEB, 2, 2, true, ClearRecordFile},
    {0xC7, 1, 1, true, Commit},
    {0xA7, 1, 1, true, Abort},
};

}  // namespace

std::span<const Command> FileCommands() {
    return kFileCommands;
}

}  // namespace qxsim::desfire_native
