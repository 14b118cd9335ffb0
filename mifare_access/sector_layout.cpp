/*
 * Computes sector geometry by plain arithmetic: sector 32 starts at block 128, sector 39 at 240.
 */
#include "sector_layout.h"

namespace mifare_access {

int SectorCount(bool fourK) {
    return fourK ? 40 : 16;
}

int BlocksInSector(int sector) {
    return sector < 32 ? 4 : 16;
}

int FirstBlock(int sector) {
    return sector < 32 ? sector * 4 : 128 + (sector - 32) * 16;
}

}  // namespace mifare_access
