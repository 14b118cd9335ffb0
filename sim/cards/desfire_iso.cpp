// The ISO 7816-4 commands of a DESFire EV1 card (CLA 00), over the same card state as the native
// frames: SELECT by DF name (P1 04; the card level is D2760000850100, an application the DF name it
// was created with) or by file ID (P1 00: 3F00 or none for the card level, an application's ISO
// file ID, or a file of the selected application by its ISO file ID, P1 02 for the file only);
// READ BINARY and UPDATE BINARY (offset in P1 P2) on the selected standard data file, with its
// rights as for native reads and writes. Answers end in a status word: 90 00; 6A 82 nothing of that
// name, 6A 86 another P1, 67 00 a wrong length, 69 86 no file selected, 6B 00 an offset past the
// file's end, 69 82 a right the card has not been given, 62 82 fewer bytes than asked for, 6D 00
// another instruction.
#include "desfire_native.h"

namespace qxsim::desfire_native {

using namespace desfire;

namespace {

const Bytes kPiccDfName{0xD2, 0x76, 0x00, 0x00, 0x85, 0x01, 0x00};
constexpr uint16_t kMasterFile = 0x3F00;
const Bytes kDone{0x90, 0x00};

// A file of the selected application by its ISO file ID.
std::optional<uint8_t> FileById(DesfireCard &card, uint16_t fid) {
    const DesfireCard::App *app = card.SelectedAid() ? card.Current() : nullptr;
    if (app)
        for (const auto &[no, f] : app->files)
            if (f.isoId == fid)
                return no;
    return std::nullopt;
}

Bytes Select(DesfireCard &card, const Bytes &apdu) {
    if (apdu.size() < 5 || apdu.size() < size_t(5 + apdu[4]))
        return {0x67, 0x00};
    const Bytes id(apdu.begin() + 5, apdu.begin() + 5 + apdu[4]);
    const uint8_t p1 = apdu[2];
    if (p1 != 0x00 && p1 != 0x02 && p1 != 0x04)
        return {0x6A, 0x86};
    const uint16_t fid = id.size() == 2 ? uint16_t(id[0] << 8 | id[1]) : 0;
    if (p1 != 0x04 && id.size() == 2)
        if (auto no = FileById(card, fid)) {
            card.IsoFile() = {{card.SelectedAid(), *no}};
            return kDone;
        }
    if (p1 == 0x02)
        return {0x6A, 0x82};
    std::optional<uint32_t> aid;
    if ((p1 == 0x04 && id == kPiccDfName) || (p1 == 0x00 && (id.empty() || fid == kMasterFile)))
        aid = 0;
    for (const auto &[a, app] : card.Apps())
        if (!aid && app.isoIds && (p1 == 0x04 ? !id.empty() && app.dfName == id : id.size() == 2 && app.isoFid == fid))
            aid = a;
    if (!aid)
        return {0x6A, 0x82};
    card.Deauthenticate();
    card.SelectApplication(*aid);
    card.IsoFile().reset();
    return kDone;
}

// The selected file's number, when it is still in the selected application.
std::optional<uint8_t> SelectedFile(DesfireCard &card) {
    const auto &sel = card.IsoFile();
    if (!sel || sel->first != card.SelectedAid() || !card.Current() || !card.Current()->files.count(sel->second))
        return std::nullopt;
    return sel->second;
}

Bytes StatusWord(uint8_t status) {
    switch (status) {
        case Ok:
            return kDone;
        case BoundaryError:
            return {0x6B, 0x00};
        case PermissionDenied:
        case AuthenticationError:
            return {0x69, 0x82};
        case ParameterError:
            return {0x69, 0x81};  // not a data file
        default:
            return {0x6F, 0x00};
    }
}

Bytes ReadBinary(DesfireCard &card, const Bytes &apdu) {
    if (apdu.size() != 5)
        return {0x67, 0x00};
    const auto no = SelectedFile(card);
    if (!no)
        return {0x69, 0x86};
    const DesfireCard::File &f = card.Current()->files.at(*no);
    const size_t offset = size_t(apdu[2] & 0x7F) << 8 | apdu[3];
    const size_t wanted = apdu[4] ? apdu[4] : 256;
    if (offset >= f.data.size())
        return {0x6B, 0x00};
    const size_t n = std::min(wanted, f.data.size() - offset);
    Bytes out;
    if (uint8_t s = card.ReadData(*no, f.comm, offset, n, &out); s != Ok)
        return StatusWord(s);
    const Bytes sw = n < wanted ? Bytes{0x62, 0x82} : kDone;
    out.insert(out.end(), sw.begin(), sw.end());
    return out;
}

Bytes UpdateBinary(DesfireCard &card, const Bytes &apdu) {
    if (apdu.size() < 6 || apdu.size() != size_t(5 + apdu[4]))
        return {0x67, 0x00};
    const auto no = SelectedFile(card);
    if (!no)
        return {0x69, 0x86};
    const size_t offset = size_t(apdu[2] & 0x7F) << 8 | apdu[3];
    const Bytes data(apdu.begin() + 5, apdu.end());
    return StatusWord(card.WriteData(*no, card.Current()->files.at(*no).comm, offset, data));
}

}  // namespace

Bytes IsoCommand(DesfireCard &card, const Bytes &apdu) {
    if (apdu.size() < 4)
        return {0x67, 0x00};
    switch (apdu[1]) {
        case 0xA4:
            return Select(card, apdu);
        case 0xB0:
            return ReadBinary(card, apdu);
        case 0xD6:
            return UpdateBinary(card, apdu);
        default:
            return {0x6D, 0x00};
    }
}

}  // namespace qxsim::desfire_native
