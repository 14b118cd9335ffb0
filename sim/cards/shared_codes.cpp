// Command codes that two parts of the reader share. The reader tells them apart by the layout of
// the payload, as the two families lay it out:
//   0x70  11 bytes: ISO 15693 inventory             empty: answer to reset of the SAM
//   0x72  3 bytes, or 11 with the address flag: ISO 15693 read
//         otherwise a length byte and the APDU of that length: SAM APDU
//   0xC0  empty: RF field off (MF_RF)                2 bytes: DESFire ClearRecordFile
//   0xC5  1 byte: antenna (MF_Antenna)               17 bytes: DESFire high-level read
//   0xC6  3 bytes: RC500 EEPROM read                 15 or more: DESFire high-level write
//   0xC7  4 bytes: RC500 EEPROM write                6 bytes: DESFire high-level clear records
//   0xF1  1 byte: NFC state (SetNFCState)            otherwise: SAM APDU (an APDU has 4 bytes at least)
// and 0x3C, the transparent exchange 0x34 with a timeout byte after the mode byte.
#include "families.h"

#include "../core/codes.h"

#include <stdexcept>

namespace qxsim {

namespace {

bool IsoReadLayout(const Bytes &p) {
    return p.size() == 3 || (p.size() == 11 && (p[0] & 0x20));
}

}  // namespace

void RegisterSharedCodes(CommandTable &t) {
    t.Add(0x70, "CMD_ISO15693_Inventory / AnswerToResetSAM", "shared",
          [](Context &c) { return c.p().empty() ? SamAnswerToReset(c) : Iso15693Inventory(c); });
    t.Add(0x72, "CMD_ISO15693_Read / SAM_Generic", "shared",
          [](Context &c) { return IsoReadLayout(c.p()) ? Iso15693Read(c) : SamGeneric(c); });
    Handler rf = t.Replace(0xC0, "MF_RF / MF_DFEV1_ClearRecordFile", "shared", nullptr);
    t.Replace(0xC0, "MF_RF / MF_DFEV1_ClearRecordFile", "shared",
              [rf](Context &c) { return c.p().size() == 2 ? DesfireClearRecordFile(c) : rf(c); });
    Handler antenna = t.Replace(0xC5, "MF_Antenna / MF_DFEV1HL_Read", "shared", nullptr);
    t.Replace(0xC5, "MF_Antenna / MF_DFEV1HL_Read", "shared",
              [antenna](Context &c) { return c.p().size() == 17 ? DesfireHlRead(c) : antenna(c); });
    t.Add(0xC6, "CMD_ReadRC500E2 / MF_DFEV1HL_Write", "shared",
          [](Context &c) { return c.p().size() == 3 ? Rc500Read(c) : DesfireHlWrite(c); });
    t.Add(0xC7, "CMD_WriteRC500E2 / MF_DFEV1HL_ClearReads", "shared",
          [](Context &c) { return c.p().size() == 4 ? Rc500Write(c) : DesfireHlClearReads(c); });
    const CommandTable::Entry *pass = t.Find(0x34);
    if (!pass)
        throw std::logic_error("0x3C needs the transparent exchange 0x34");
    t.Add(0x3C, "SLE_GenericEx", "iso14443a", [fn = pass->fn](Context &c) -> std::optional<Bytes> {
        if (c.p().size() < 3)
            return Status(status::ParamRange);
        Request inner = c.req;  // the reader waits as long as the timeout byte says; here no wait is needed
        inner.payload.erase(inner.payload.begin() + 1);
        Context ctx{c.st, inner, c.link};
        return fn(ctx);
    });
    t.Add(0xF1, "SetNFCState / SLE_Generic_SAM", "shared",
          [](Context &c) { return c.p().size() == 1 ? Pn532SetNfcState(c) : SamApdu(c); });
}

}  // namespace qxsim
