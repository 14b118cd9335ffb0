// The ISO 15693 inventory that the ISO 15693 and my-d pages run, and that the connection bar's
// continuous read runs with the ISO 15693 page's flags: one library call, the UIDs it found, and
// its log line.
#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace qxtool {

class Workbench;

// Request flag bits (the standard's; 0x10 and 0x20 change meaning in an inventory).
namespace iso15693flags {
inline constexpr uint8_t kSubCarrier = 0x01;
inline constexpr uint8_t kDataRate = 0x02;
inline constexpr uint8_t kInventory = 0x04;
inline constexpr uint8_t kSelect = 0x10;   // other commands: only the SELECTED tag answers
inline constexpr uint8_t kAddress = 0x20;  // other commands: the UID is sent
inline constexpr uint8_t kAfi = 0x10;      // inventory: AFI given
inline constexpr uint8_t kOneSlot = 0x20;  // inventory: one slot instead of 16
inline constexpr uint8_t kOption = 0x40;
}  // namespace iso15693flags

struct InventoryResult {
    int code = -1;
    QList<QByteArray> uids;  // 8 bytes each, in the order the air delivers them
    int collisions = 0;      // slots in which several tags answered (16-slot round)
};

// CMD_ISO15693_Inventory with these flags, AFI and mask (mask: up to 8 bytes, least significant
// first; maskBits 0-64).
InventoryResult RunInventory(Workbench &bench, uint8_t flags, uint8_t afi, uint8_t maskBits, const QByteArray &mask);
// "ISO15693 Inventory (OK) UID:..." or the error line with prefix "ISO15693 Inventory -".
void LogInventory(Workbench &bench, const InventoryResult &result);

}  // namespace qxtool
