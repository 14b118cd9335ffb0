#include "qx_reader.h"

#include <qxapi.h>

#include <cstring>

namespace qxpcsc {

namespace {

// Reader status bytes the driver tells apart.
constexpr int kAccessRefused = 0x17;
constexpr int kAuthFailed = 0x20;
constexpr int kNotAuthenticated = 0x22;

constexpr uint8_t kCid = 0;
constexpr uint8_t kFsdi = 8;  // 256 bytes: the reader's exchange carries up to 254 of them
// A powered card idle for this long is checked by the presence poll (pcscd polls every 400 ms). A card
// in use is checked by its own operations: one that gets no answer looks for the card at once.
constexpr auto kIdleBeforeCheck = std::chrono::milliseconds(500);
constexpr uint8_t kGetData = 0xCA;
// A card found gone by an operation leaves the slot empty for this long, whatever comes back into the
// field: longer than two of pcscd's polls, so that its card-event thread sees the removal even when
// pcscd has asked for the presence elsewhere, or another card is there by the next poll.
constexpr auto kGoneHold = std::chrono::milliseconds(900);

CardOp OpFor(int32_t r) {
    if (r == 0)
        return CardOp::Ok;
    if (r == kNotAuthenticated || r == kAccessRefused)
        return CardOp::Refused;
    if (r == kAuthFailed)
        return CardOp::AuthFailed;
    return CardOp::Failed;
}

}  // namespace

QxReader::QxReader(int address) : addr_(address) {}

QxReader::~QxReader() = default;

bool QxReader::Alive() {
    char version[300] = {};
    return GetVersionNum(addr_, version) == 0;
}

// The reader waits for the card as long as its own exchange allows; a card that asked for more time
// is given it by the block protocol, which keeps asking until the time is up.
FrameAnswer QxReader::Exchange(const Bytes &block, unsigned) {
    uint8_t buffer[256] = {};
    if (block.empty() || block.size() > 253)
        return {FrameAnswer::Kind::LinkError, {}};
    std::memcpy(buffer, block.data(), block.size());
    uint8_t length = uint8_t(block.size());
    const int32_t r = SLE_Generic(addr_, 1, &length, buffer);
    if (r == -1)
        return {FrameAnswer::Kind::LinkError, {}};
    if (r != 0 || length == 0)
        return {FrameAnswer::Kind::NoAnswer, {}};
    return {FrameAnswer::Kind::Data, Bytes(buffer, buffer + length)};
}

bool QxReader::Select(Bytes *uid, uint8_t atqa[2], uint8_t *sak) {
    uint8_t answer[8] = {};
    if (MF_Request(addr_, 0, answer) != 0)
        return false;
    atqa[0] = answer[0];
    atqa[1] = answer[1];
    uid->clear();
    static constexpr uint8_t kLevels[] = {0x93, 0x95, 0x97};
    for (uint8_t level : kLevels) {
        uint8_t buffer[256] = {level, 0x20};
        uint8_t length = 2;
        if (SLE_Generic(addr_, 0, &length, buffer) != 0 || length != 5)
            return false;
        if ((buffer[0] ^ buffer[1] ^ buffer[2] ^ buffer[3]) != buffer[4])
            return false;
        uint8_t select[256] = {level, 0x70, buffer[0], buffer[1], buffer[2], buffer[3], buffer[4]};
        length = 7;
        if (SLE_Generic(addr_, 1, &length, select) != 0 || length != 1)
            return false;
        *sak = select[0];
        const bool more = *sak & 0x04;
        // A cascade tag (0x88) stands in for the first byte of a longer UID.
        uid->insert(uid->end(), buffer + (more && buffer[0] == 0x88 ? 1 : 0), buffer + 4);
        if (!more)
            return true;
    }
    return false;
}

Slot::Presence QxReader::Poll() {
    if (goneAt_ && std::chrono::steady_clock::now() - *goneAt_ < kGoneHold)
        return Presence::Absent;
    goneAt_.reset();
    if (powered_) {
        if (std::chrono::steady_clock::now() - lastUse_ < kIdleBeforeCheck)
            return Presence::Present;
        Touch();
        if (view_.kind == CardKind::Iso14443_4) {
            // R(NAK) with the current block number: the card answers R(ACK) and keeps its state.
            if (blocks_ && blocks_->PresenceCheck())
                return Presence::Present;
        } else if (Reactivate()) {
            return Presence::Present;
        }
        powered_ = false;
        seenUid_.clear();
        return Presence::Absent;
    }
    Bytes uid;
    uint8_t atqa[2] = {}, sak = 0;
    if (!Select(&uid, atqa, &sak)) {
        seenUid_.clear();
        return Presence::Absent;
    }
    if (!seenUid_.empty() && uid != seenUid_) {
        seenUid_.clear();  // another card: report the first one gone before the new one arrives
        return Presence::Changed;
    }
    seenUid_ = uid;
    return Presence::Present;
}

std::optional<Bytes> QxReader::PowerUp() {
    PowerDown();
    Bytes uid;
    uint8_t atqa[2] = {}, sak = 0;
    if (!Select(&uid, atqa, &sak))
        return std::nullopt;
    CardView view;
    view.kind = KindFromSak(sak, atqa);
    view.uid = uid;
    Bytes atr;
    if (view.kind == CardKind::Iso14443_4) {
        uint8_t ats[256] = {};
        int32_t count = 0;
        if (RATS(addr_, kCid, kFsdi, ats, &count) != 0 || count <= 0)
            return std::nullopt;
        auto params = ParseAts(Bytes(ats, ats + count));
        if (!params)
            return std::nullopt;
        BlockParams bp;
        bp.fsc = params->fsc;
        bp.fwtMs = FwtMs(params->fwi);
        if (params->cidSupported)
            bp.cid = kCid;
        FrameLink &link = *this;
        blocks_ = std::make_unique<BlockProtocol>(link, bp);
        view.historical = params->historical;
        atr = AtrFromHistorical(params->historical);
    } else if (IsStorageCard(view.kind)) {
        atr = StorageCardAtr(view.kind);
    } else {
        return std::nullopt;
    }
    view_ = view;
    atr_ = atr;
    seenUid_ = uid;
    powered_ = true;
    Touch();
    return atr;
}

void QxReader::MarkGone() {
    powered_ = false;
    seenUid_.clear();
    goneAt_ = std::chrono::steady_clock::now();
}

bool QxReader::StillPresent() {
    const bool present = view_.kind == CardKind::Iso14443_4 ? blocks_ && blocks_->PresenceCheck() : Reactivate();
    if (!present)
        MarkGone();
    return present;
}

CardOp QxReader::Checked(CardOp op) {
    if (op == CardOp::Failed)
        StillPresent();
    return op;
}

void QxReader::PowerDown() {
    if (powered_) {
        if (view_.kind == CardKind::Iso14443_4)
            DESELECT(addr_, kCid);
        else
            MF_Halt(addr_, 0);
    }
    powered_ = false;
    blocks_.reset();
    auth_.reset();
    view_ = {};
    atr_.clear();
}

bool QxReader::Reactivate() {
    Bytes uid;
    uint8_t atqa[2] = {}, sak = 0;
    if (!Select(&uid, atqa, &sak) || uid != view_.uid)
        return false;
    if (auth_) {
        MF_LoadKey(addr_, auth_->key.data());
        uint8_t serial[5] = {};
        std::memcpy(serial, view_.uid.data() + (view_.uid.size() - 4), 4);
        if (MF_Auth(addr_, auth_->keyType, serial, auth_->block) != 0)
            auth_.reset();
    }
    return true;
}

Slot::TransmitResult QxReader::Transmit(const Bytes &apdu, Bytes *response) {
    Touch();
    if (!powered_)
        return TransmitResult::CardGone;
    if (PseudoApdus::Is(apdu)) {
        // Get data answers from what the activation read: only for a card that is still there.
        if (apdu[1] == kGetData && !StillPresent())
            return TransmitResult::CardGone;
        *response = pseudo_.Handle(apdu, view_, IsStorageCard(view_.kind) ? this : nullptr);
        // An operation that got no answer has looked for the card: gone means gone for this APDU too.
        return powered_ ? TransmitResult::Ok : TransmitResult::CardGone;
    }
    if (view_.kind != CardKind::Iso14443_4 || !blocks_) {
        *response = {0x6A, 0x81};  // a storage card takes only the pseudo-APDUs
        return TransmitResult::Ok;
    }
    switch (blocks_->Transmit(apdu, response)) {
        case BlockError::None:
            return TransmitResult::Ok;
        case BlockError::NoAnswer:
            MarkGone();
            return TransmitResult::CardGone;
        default:
            return TransmitResult::Error;
    }
}

CardOp QxReader::Authenticate(uint8_t block, uint8_t keyType, const MifareKey &key) {
    auth_.reset();
    int32_t r = MF_LoadKey(addr_, key.data());
    if (r == 0) {
        uint8_t serial[5] = {};  // the last four UID bytes, zero-terminated
        std::memcpy(serial, view_.uid.data() + (view_.uid.size() - 4), 4);
        r = MF_Auth(addr_, keyType, serial, block);
    }
    const CardOp op = OpFor(r);
    if (op == CardOp::Ok)
        auth_ = Auth{block, keyType, key};
    else
        StillPresent();  // a failed authentication leaves the card idle: wake it for what follows
    return op;
}

CardOp QxReader::Read(uint8_t block, uint8_t count, Bytes *out) {
    uint8_t data[64] = {};
    if (view_.kind == CardKind::Ultralight) {
        const int32_t r = MF_UL_Read(addr_, block, data);
        if (r == 0)
            out->assign(data, data + 16);
        return Checked(r == 0 ? CardOp::Ok : CardOp::Failed);
    }
    const int32_t r = MF_Read(addr_, block, count, data);
    if (r == 0)
        out->assign(data, data + size_t{16} * count);
    return Checked(OpFor(r));
}

CardOp QxReader::Write(uint8_t block, const Bytes &data) {
    if (view_.kind == CardKind::Ultralight)
        return Checked(MF_UL_Write(addr_, block, data.data()) == 0 ? CardOp::Ok : CardOp::Failed);
    return Checked(OpFor(MF_Write(addr_, block, uint8_t(data.size() / 16), data.data())));
}

}  // namespace qxpcsc
