// my-d vicinity tags: ISO 15693 tags of manufacturer 0x05 whose custom commands read and write
// 8-byte pages (page n = blocks 2n and 2n+1): 0x10 read page, 0xB0 write page (answered with the
// page as it now is). A page with a locked block refuses writes.
#include <stdexcept>

#include "../core/json_number.h"
#include "families.h"
#include "iso15693.h"

namespace qxsim {

namespace {

class MydTag : public Iso15693Tag {
public:
    using Iso15693Tag::Iso15693Tag;
    std::string Type() const override { return "myd"; }

protected:
    std::optional<Bytes> Custom(uint8_t code, uint8_t, const Bytes &p) override {
        if (code != 0xA0)
            return Error(iso15693err::NotSupported);
        // Sub-command, page, 0x00 [, 8 data bytes].
        if (p.size() < 3)
            return Error(iso15693err::NotRecognised);
        int first = p[1] * 2;
        if (first + 1 >= Blocks())
            return Error(iso15693err::BlockUnavailable);
        if (p[0] == 0xB0) {
            if (p.size() != 11)
                return Error(iso15693err::NotRecognised);
            if (BlockLocked(first) || BlockLocked(first + 1))
                return Error(iso15693err::Locked);
            std::copy(p.begin() + 3, p.begin() + 7, Raw(first).begin());
            std::copy(p.begin() + 7, p.begin() + 11, Raw(first + 1).begin());
        } else if (p[0] != 0x10 || p.size() != 3) {
            return Error(iso15693err::NotSupported);
        }
        Bytes r{0x00};
        r.insert(r.end(), Raw(first).begin(), Raw(first).end());
        r.insert(r.end(), Raw(first + 1).begin(), Raw(first + 1).end());
        return r;
    }
};

}  // namespace

std::shared_ptr<Card> MakeMyd(const nlohmann::json &cfg) {
    auto uid = FromHex(cfg.value("uid", "66554433221105E0"));
    if (!uid || uid->size() != 8)
        throw std::invalid_argument("uid: 8 bytes of hex expected (air order)");
    if ((*uid)[6] != 0x05)
        throw std::invalid_argument("uid: a my-d tag has manufacturer code 05 in byte 6");
    auto tag = std::make_shared<MydTag>(*uid, JsonWhole<int>(cfg, "blocks", 64, 1, 256));
    ConfigureIso15693(*tag, cfg);
    return tag;
}

}  // namespace qxsim
