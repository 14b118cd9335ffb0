// The PC/SC driver's card side: the ISO 14443-4 block protocol against a card whose blocks come from
// the input, and the storage-card pseudo-APDUs against a card whose operations and data come from it.
// The card's clock advances a millisecond with every block, so the time bound is reached without
// sleeping; a card that runs out of blocks stays silent.
//
// Input: byte 0 picks the path (bit 0: pseudo-APDUs, else block protocol) and the frame size; byte 1
// the CID and the card kind; then the APDU (a length byte and that many bytes); then the card's
// answers, each a length byte and that many bytes (length 0xFF: the block is lost).
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "core/block_protocol.h"
#include "core/pseudo_apdu.h"

namespace {

using qxpcsc::Bytes;

// The input, read from the front; empty once used up.
class Input {
public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Empty() const { return at_ >= size_; }
    // A length byte and that many bytes (as many as there are).
    Bytes Chunk() { return Take(Byte()); }
    Bytes Take(size_t n) {
        Bytes b;
        while (b.size() < n && !Empty())
            b.push_back(Byte());
        return b;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

class FuzzedCard : public qxpcsc::FrameLink, public qxpcsc::StorageCard {
public:
    explicit FuzzedCard(Input &in) : in_(in) {}

    qxpcsc::FrameAnswer Exchange(const Bytes &, unsigned) override {
        now_ += std::chrono::milliseconds(1);
        const uint8_t n = in_.Byte();
        if (in_.Empty() || n == 0xFF)
            return {qxpcsc::FrameAnswer::Kind::NoAnswer, {}};
        return {qxpcsc::FrameAnswer::Kind::Data, in_.Take(n)};
    }
    Clock::time_point Now() override { return now_; }

    qxpcsc::CardOp Authenticate(uint8_t, uint8_t, const qxpcsc::MifareKey &) override { return Op(); }
    qxpcsc::CardOp Read(uint8_t, uint8_t, Bytes *out) override {
        const qxpcsc::CardOp op = Op();
        if (op == qxpcsc::CardOp::Ok)
            *out = in_.Chunk();
        return op;
    }
    qxpcsc::CardOp Write(uint8_t, const Bytes &) override { return Op(); }

private:
    qxpcsc::CardOp Op() { return qxpcsc::CardOp(in_.Byte() % 4); }

    Input &in_;
    Clock::time_point now_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const uint8_t mode = in.Byte();
    const uint8_t card = in.Byte();
    const Bytes apdu = in.Chunk();
    FuzzedCard fuzzed(in);

    if (mode & 1) {
        qxpcsc::PseudoApdus pseudo;
        qxpcsc::CardView view;
        view.kind = qxpcsc::CardKind((card >> 4) % 6);
        view.uid = Bytes(card & 1 ? 7 : 4, 0x11);
        if (card & 2)
            view.historical = Bytes(card & 0x0C, 0x80);
        // One APDU after another, each from the input, against the same key slots.
        for (Bytes next = apdu;; next = in.Chunk()) {
            if (qxpcsc::PseudoApdus::Is(next))
                (void)pseudo.Handle(next, view, qxpcsc::IsStorageCard(view.kind) ? &fuzzed : nullptr);
            if (in.Empty())
                return 0;
        }
    }

    qxpcsc::BlockParams params;
    params.fsc = 16 + (mode >> 1);  // 16 to 143
    if (card & 1)
        params.cid = card >> 4;
    params.maxBlocks = 512;
    params.maxExchangeMs = 2000;
    qxpcsc::BlockProtocol blocks(fuzzed, params);
    Bytes response;
    (void)blocks.Transmit(apdu, &response);
    (void)blocks.PresenceCheck();
    (void)blocks.Transmit(apdu, &response);
    (void)blocks.Deselect();
    return 0;
}
