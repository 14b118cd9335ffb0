// MIFARE Classic sectors: of 4 blocks (0-31), then of 16 (32-39 on a 4K card), each ending in its trailer.
#pragma once

namespace mifare_access {

int SectorCount(bool fourK);
int BlocksInSector(int sector);
int FirstBlock(int sector);

}  // namespace mifare_access
