#include "iso15693_inventory.h"

#include <QStringList>

#include "hex_entry.h"
#include "workbench.h"

namespace qxtool {

namespace {

constexpr int kUidBytes = 8;
constexpr int kRecordBytes = 2 + kUidBytes;  // response flags, DSFID, UID
constexpr int kSlotListBytes = 8;

QByteArray Uid(const uint8_t *record) {
    return QByteArray(reinterpret_cast<const char *>(record + 2), kUidBytes);
}

}  // namespace

InventoryResult RunInventory(Workbench &bench, uint8_t flags, uint8_t afi, uint8_t maskBits, const QByteArray &mask) {
    uint8_t mask8[8] = {};
    std::copy_n(mask.constData(), std::min<qsizetype>(mask.size(), 8), reinterpret_cast<char *>(mask8));
    uint8_t reply[kReplyBufferSize] = {};
    InventoryResult result;
    result.code = bench.Api().CMD_ISO15693_Inventory(bench.state.deviceAddress, flags, afi, maskBits, mask8, reply);
    if (result.code != 0)
        return result;
    if (flags & iso15693flags::kOneSlot) {
        result.uids << Uid(reply);
        return result;
    }
    // 16 slots: tags that answered alone, collision slots, their list, then one record per tag.
    const int alone = std::min<int>(reply[0], (kReplyBufferSize - 2 - kSlotListBytes) / kRecordBytes);
    result.collisions = std::min<int>(reply[1], kSlotListBytes);
    for (int i = 0; i < alone; ++i)
        result.uids << Uid(reply + 2 + kSlotListBytes + std::ptrdiff_t(i) * kRecordBytes);
    return result;
}

void LogInventory(Workbench &bench, const InventoryResult &result) {
    if (result.code != 0) {
        bench.LogResult(result.code, QStringLiteral("ISO15693 Inventory -"));
        return;
    }
    QStringList uids;
    for (const QByteArray &uid : result.uids)
        uids << HexPairs(uid);
    QString line = QStringLiteral("ISO15693 Inventory (OK) UID:") + uids.join(QStringLiteral(", "));
    if (result.collisions > 0)
        line += QStringLiteral(" (collisions in %1 slots)").arg(result.collisions);
    bench.LogStatus(line);
}

}  // namespace qxtool
