// ISO 14443-4 link on an activated Type A card: RATS opens the link with a card identifier (CID 0-13)
// and brings back the ATS, PPS sets the bit rates, DESELECT closes the link. Argument errors give 1.
#include "cards/card_reply.h"
#include "qxapi.h"

namespace {

using qx::kArgumentError;
using qx::Payload;
using qx::Reply;
using qx::replyrule::StatusCommand;

constexpr uint8_t kRats = 0xA0, kPps = 0xA1, kDeselect = 0xA2;
constexpr int32_t kMaxCid = 13;
constexpr uint16_t kShortestAtsReply = 7;  // status, then an ATS of at least 6 bytes

// A RATS reply of 7 bytes or more is taken as it comes. A shorter one is taken when its ATS length
// byte counts exactly the ATS that came (TL = n - 1, at least 1): a card with few or no interface and
// historical bytes sends such an ATS. Anything else is a reply of unexpected length.
int32_t CheckAtsReply(int32_t executeResult, const Reply &reply) {
    if (executeResult != 0)
        return executeResult;
    if (reply.len >= kShortestAtsReply)
        return 0;
    return reply.len >= 2 && reply.data[1] == reply.len - 1 ? 0 : qx::kUnexpectedReply;
}

bool BadLinkArguments(int32_t address, int32_t cid) {
    return qx::AddressTooHigh(address) || cid < 0 || cid > kMaxCid;
}

}  // namespace

extern "C" {

QXAPI_EXPORT int32_t QXAPI_CALL RATS(int32_t addr, int32_t cid, uint8_t fsdi, uint8_t *ats, int32_t *count) {
    qx::Reader &reader = qx::CallerReader();
    if (BadLinkArguments(addr, cid) || ats == nullptr || count == nullptr)
        return kArgumentError;
    Reply reply;
    if (const int32_t e = CheckAtsReply(qx::Exchange(reader, addr, kRats, Payload().U8(cid).U8(fsdi), reply), reply))
        return e;
    *count = reply.CopyResult(ats);
    return reply.Status();
}

QXAPI_EXPORT int32_t QXAPI_CALL PPS(int32_t addr, int32_t cid, uint8_t dsi, uint8_t dri) {
    qx::Reader &reader = qx::CallerReader();
    if (BadLinkArguments(addr, cid))
        return kArgumentError;
    return StatusCommand(reader, addr, kPps, Payload().U8(cid).U8(dsi).U8(dri));
}

QXAPI_EXPORT int32_t QXAPI_CALL DESELECT(int32_t addr, int32_t cid) {
    qx::Reader &reader = qx::CallerReader();
    if (BadLinkArguments(addr, cid))
        return kArgumentError;
    return StatusCommand(reader, addr, kDeselect, Payload().U8(cid));
}

}  // extern "C"
