// Native DESFire commands that reach the card over its ISO 14443-4 link (the PN532's InDataExchange
// hands over the information field of each block). A frame is a command code and its parameters; the
// answer is the card's status byte and the data. The same commands come ISO 7816-4 wrapped as
// 90 <code> 00 00 [Lc data] 00, answered data, 91 <status> (67 00 for a wrong length, 6A 86 for P1 P2
// other than 00 00). Outside the protocol (no RATS since the activation) the card stays silent.
//
// The subset needs no session cryptography: GetVersion, GetApplicationIDs, SelectApplication,
// GetFileIDs, GetFreeMemory, GetKeySettings, GetKeyVersion, GetFileSettings, and ReadData, GetValue
// and ReadRecords where the file grants free access (0xE). The card model keeps the access rules:
// every command goes through DesfireCard's own operations in an unauthenticated session, so a file
// that needs a key answers 0xAE. Free access travels plain whatever the file's communication
// setting. Should the reader have authenticated the card through its own commands, a native read
// is served only from a plain file, since these frames carry neither MAC nor cipher (others: 0x1E).
//
// The virtual reader models DESFire keys by value through the reader's own commands (the reader does
// the card cryptography), not by the native mutual authentication: Authenticate (0x0A),
// AuthenticateISO (0x1A), AuthenticateAES (0xAA) and every other code answer 0x1C (illegal
// command). A frame of the wrong length for its command answers 0x7E.
//
// Answers longer than one frame come in parts, status 0xAF on all but the last, each further part
// asked for with the single byte 0xAF: GetVersion in its three parts (hardware 7 bytes, software 7,
// UID, batch, week and year 14), AIDs 19 to a frame, read data 59 bytes to a frame. Any other
// command drops what was still to come; 0xAF with nothing to come answers 0x1C.
#include "desfire_ev1.h"

namespace qxsim {

using namespace desfire;

namespace {

constexpr size_t kDataPart = 59;
constexpr size_t kAidsPerPart = 19;

// Cuts data into parts of `size` bytes; at least one part, empty when there are no data.
std::vector<Bytes> Split(const Bytes &data, size_t size) {
    std::vector<Bytes> parts;
    for (size_t at = 0; at < data.size(); at += size)
        parts.emplace_back(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + size)));
    if (parts.empty())
        parts.emplace_back();
    return parts;
}

// Which command codes take how many frame bytes (code included).
size_t FrameLength(uint8_t code) {
    switch (code) {
        case 0x60:
        case 0x6A:
        case 0x6F:
        case 0x6E:
        case 0x45:
        case 0xAF:
            return 1;
        case 0x64:
        case 0xF5:
        case 0x6C:
            return 2;
        case 0x5A:
            return 4;
        case 0xBD:
        case 0xBB:
            return 8;
        default:
            return 0;  // not in the native subset
    }
}

// One native command on the card: status and answer parts (status alone on refusal).
struct Native {
    uint8_t status = Ok;
    std::vector<Bytes> parts;
};

// The communication setting a native read of file `no` goes with (see the head of this file).
uint8_t ReadComm(DesfireCard &card, uint8_t no) {
    if (card.AuthenticatedKey() >= 0)
        return 0;
    const DesfireCard::App *app = nullptr;
    if (card.SelectedAid() == 0)
        app = &card.Picc();
    else if (auto it = card.Apps().find(card.SelectedAid()); it != card.Apps().end())
        app = &it->second;
    if (!app)
        return 0;
    auto f = app->files.find(no);
    return f == app->files.end() ? 0 : f->second.comm;
}

Native Run(DesfireCard &card, const Bytes &f) {
    const uint8_t code = f[0];
    const size_t length = FrameLength(code);
    if (length == 0)
        return {IllegalCommand, {}};
    if (f.size() != length)
        return {LengthError, {}};
    Native r;
    Bytes out;
    switch (code) {
        case 0x60: {
            Bytes v = card.Version();
            r.parts = {Bytes(v.begin(), v.begin() + 7), Bytes(v.begin() + 7, v.begin() + 14),
                       Bytes(v.begin() + 14, v.end())};
            return r;
        }
        case 0x6A: {
            std::vector<uint32_t> aids;
            r.status = card.GetApplicationIds(&aids);
            for (uint32_t aid : aids)
                PutLe24(out, aid);
            r.parts = Split(out, 3 * kAidsPerPart);
            break;
        }
        case 0x5A:
            r.status = card.SelectApplication(GetLe24(f, 1));
            break;
        case 0x6F:
            r.status = card.GetFileIds(&out);
            r.parts = {out};
            break;
        case 0x6E: {
            size_t free = card.FreeMemory();
            r.parts = {Bytes{uint8_t(free), uint8_t(free >> 8), uint8_t(free >> 16)}};
            break;
        }
        case 0x45: {
            uint8_t settings = 0, keys = 0, crypto = 0;
            r.status = card.GetKeySettings(&settings, &keys, &crypto);
            // The number of keys carries the crypto method in its top bits: 0x40 3K3DES, 0x80 AES.
            r.parts = {Bytes{settings, uint8_t(keys | crypto << 6)}};
            break;
        }
        case 0x64: {
            uint8_t version = 0;
            r.status = card.GetKeyVersion(f[1], &version);
            r.parts = {Bytes{version}};
            break;
        }
        case 0xF5:
            r.status = card.GetFileSettings(f[1], &out);
            r.parts = {out};
            break;
        case 0xBD:
            r.status = card.ReadData(f[1], ReadComm(card, f[1]), GetLe24(f, 2), GetLe24(f, 5), &out);
            r.parts = Split(out, kDataPart);
            break;
        case 0x6C: {
            int32_t value = 0;
            r.status = card.GetValue(f[1], ReadComm(card, f[1]), &value);
            const auto v = uint32_t(value);
            r.parts = {Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
            break;
        }
        case 0xBB:
            r.status = card.ReadRecords(f[1], ReadComm(card, f[1]), GetLe24(f, 2), GetLe24(f, 5), &out);
            r.parts = Split(out, kDataPart);
            break;
    }
    if (r.status != Ok)
        r.parts.clear();
    return r;
}

}  // namespace

std::optional<CardAnswer> DesfireCard::Exchange(const Bytes &frame, bool) {
    if (!Layer4() || frame.empty())
        return std::nullopt;

    // ISO 7816-4 wrapping: the native frame is the INS and the command data.
    const bool wrapped = frame[0] == 0x90;
    Bytes native;
    if (wrapped) {
        const bool lengthOk = frame.size() == 5
                                  ? frame[4] == 0x00
                                  : frame.size() > 6 && frame[4] == frame.size() - 6 && frame.back() == 0x00;
        if (!lengthOk)
            return CardAnswer{Bytes{0x67, 0x00}};
        if (frame[2] != 0x00 || frame[3] != 0x00)
            return CardAnswer{Bytes{0x6A, 0x86}};
        native.reserve(frame.size());
        native.push_back(frame[1]);
        if (frame.size() > 5)
            native.insert(native.end(), frame.begin() + 5, frame.end() - 1);
    } else {
        native = frame;
    }

    uint8_t status = Ok;
    Bytes data;
    if (native[0] == AdditionalFrame && native.size() == 1) {
        if (native_parts_.empty()) {
            status = IllegalCommand;
        } else {
            data = std::move(native_parts_.front());
            native_parts_.erase(native_parts_.begin());
        }
    } else {
        native_parts_.clear();
        Native r = Run(*this, native);
        status = r.status;
        if (!r.parts.empty()) {
            data = std::move(r.parts.front());
            native_parts_.assign(std::make_move_iterator(r.parts.begin() + 1), std::make_move_iterator(r.parts.end()));
        }
    }
    if (status == Ok && !native_parts_.empty())
        status = AdditionalFrame;

    Bytes answer;
    answer.reserve(data.size() + 2);
    if (wrapped) {
        answer = std::move(data);
        answer.insert(answer.end(), {0x91, status});
    } else {
        answer.push_back(status);
        answer.insert(answer.end(), data.begin(), data.end());
    }
    return CardAnswer{answer};
}

}  // namespace qxsim
