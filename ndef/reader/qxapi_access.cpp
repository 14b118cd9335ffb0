/*
 * Adapts the reader library's calls to one small class per card type, each bound to a reader
 * address. Most methods forward directly and return the library's result, where 0 means success.
 * The rest add what a single call does not cover: Classic reactivates the card after a failed
 * authentication, and DESFire and ISO 15693 transfers are split into parts. A transfer stops at
 * its first failing part, and parts already done are not undone.
 */
#include "qxapi_access.h"

#include <qxapi.h>

#include <algorithm>
#include <cstring>

#include "activate.h"

namespace ndef {

namespace {

constexpr uint8_t kCid = 0;
constexpr uint8_t kPlain = 0;
// ISO 15693 request flags: high data rate, addressed to the tag found by the inventory.
constexpr uint8_t kAddressedFlags = 0x22;
// What one DESFire write request carries at most.
constexpr size_t kDesfireWritePart = 245;
// DESFire reads: the library's multi-part read gathers at most 8192 bytes; asked for in smaller parts.
constexpr size_t kDesfireReadBuffer = 8192;
constexpr uint32_t kDesfireReadPart = 4096;
// ISO 15693 blocks per read request (4 bytes each in a reply of at most 254 bytes).
constexpr uint8_t kBlocksPerRead = 32;

}  // namespace

int32_t QxType2::ReadPages(uint8_t page, uint8_t *out) {
    return MF_UL_Read(address_, page, out);
}

int32_t QxType2::WritePage(uint8_t page, const uint8_t *data) {
    return MF_UL_Write(address_, page, data);
}

// A card that refuses an authentication stops answering until it is selected again. A failure
// therefore sets idle_, and the next call activates the card before trying its key. If that
// activation fails, idle_ stays set and the following call tries again.
int32_t QxClassic::Authenticate(int sector, uint8_t keyType, const uint8_t *key) {
    if (idle_) {
        int32_t result = 0;
        if (!ActivateTypeA(address_, &result))
            return result;
        idle_ = false;
    }
    // The zeroed buffer is passed at a fixed size whatever the UID length; uid_ must not exceed
    // its 11 bytes.
    uint8_t serial[11] = {};
    std::copy(uid_.begin(), uid_.end(), serial);
    // Authentication names a block, not a sector, so the sector's first block stands for it:
    // sector 33 gives block 144.
    const int first = sector < 32 ? sector * 4 : 128 + (sector - 32) * 16;
    int32_t result = MF_LoadKey(address_, key);
    if (result == 0)
        result = MF_Auth(address_, keyType, serial, uint8_t(first));
    idle_ = result != 0;
    return result;
}

int32_t QxClassic::ReadBlock(int block, uint8_t *out) {
    return MF_Read(address_, uint8_t(block), 1, out);
}

int32_t QxClassic::WriteBlock(int block, const uint8_t *data) {
    return MF_Write(address_, uint8_t(block), 1, data);
}

int32_t QxDesfire::SelectApplication(uint32_t aid) {
    return MF_DFEV1_SelectApplication(address_, kCid, aid);
}

// Reads exactly 16 bytes from key. The library is handed a 24-byte buffer whose last 8 bytes stay
// zero.
int32_t QxDesfire::Authenticate(uint8_t keyNo, const uint8_t *key) {
    uint8_t full[24] = {};
    std::memcpy(full, key, 16);
    return MF_DFEV1_Authenticate(address_, kCid, 0, keyNo, full);
}

// A length of 10000 is asked for as 4096, 4096 and 1808 bytes. A length of 0 succeeds without a
// request. After a failure out still holds the parts read before it.
int32_t QxDesfire::ReadData(uint8_t file, uint32_t offset, uint32_t length, std::vector<uint8_t> *out) {
    out->clear();
    std::vector<uint8_t> buffer(kDesfireReadBuffer, 0);  // what one multi-part read may gather
    for (uint32_t done = 0; done < length;) {
        const uint32_t part = std::min<uint32_t>(kDesfireReadPart, length - done);
        int32_t count = 0;
        if (int32_t r = MF_DFEV1_ReadData(address_, kCid, file, kPlain, offset + done, part, buffer.data(), &count);
            r != 0)
            return r;
        // A count of 0 would keep the loop from advancing, and one above the part would deliver
        // more than was asked for.
        if (count <= 0 || uint32_t(count) > part)
            return 8;  // not the length asked for
        out->insert(out->end(), buffer.begin(), buffer.begin() + count);
        // Advances by what arrived, so a shorter answer is continued from where it ended.
        done += uint32_t(count);
    }
    return 0;
}

// 500 bytes go out as 245, 245 and 10. Empty data sends nothing and reports success.
int32_t QxDesfire::WriteData(uint8_t file, uint32_t offset, const std::vector<uint8_t> &data) {
    for (size_t done = 0; done < data.size(); done += kDesfireWritePart) {
        const auto part = uint32_t(std::min(kDesfireWritePart, data.size() - done));
        if (int32_t r =
                MF_DFEV1_WriteData(address_, kCid, file, kPlain, uint32_t(offset + done), part, data.data() + done);
            r != 0)
            return r;
    }
    return 0;
}

int32_t QxDesfire::FreeMemory(int32_t *bytes) {
    return MF_DFEV1_GetFreeMem(address_, kCid, bytes);
}

QxType5::QxType5(int32_t address, const uint8_t uid[8]) : address_(address) {
    std::memcpy(uid_, uid, 8);
}

int32_t QxType5::SystemInfo(std::vector<uint8_t> *out) {
    uint8_t data[256] = {};
    const int32_t r = CMD_ISO15693_GET_System_Information(address_, kAddressedFlags, uid_, data);
    // The caller gets 254 bytes however long the answer is, with zeros where the library wrote
    // nothing. On failure out is left as it was.
    if (r == 0)
        out->assign(data, data + 254);
    return r;
}

namespace {

// A range of blocks in requests of kBlocksPerRead; request(first, count, out) fills count bytes per block.
template <class Request>
int32_t InParts(size_t first, size_t count, size_t bytesPerBlock, uint8_t *out, Request request) {
    // Tested before the first request, so a range such as 250 plus 10 blocks fails without reading
    // anything. The -1 comes from here, not from the library.
    if (first + count > 256)
        return -1;  // block numbers are 8 bits
    for (size_t done = 0; done < count;) {
        // For 70 blocks from block 40 the requests are 32 at 40, 32 at 72 and 6 at 104. At 4 bytes
        // per block a full part takes 128 bytes of the 256-byte buffer.
        const size_t part = std::min<size_t>(kBlocksPerRead, count - done);
        uint8_t data[256] = {};
        if (int32_t r = request(uint8_t(first + done), uint8_t(part), data); r != 0)
            return r;
        std::memcpy(out + done * bytesPerBlock, data, part * bytesPerBlock);
        done += part;
    }
    return 0;
}

}  // namespace

// out needs room for 4 bytes per block.
int32_t QxType5::ReadBlocks(size_t first, size_t count, uint8_t *out) {
    return InParts(first, count, 4, out, [this](uint8_t block, uint8_t n, uint8_t *data) {
        return CMD_ISO15693_Read(address_, kAddressedFlags, block, n, uid_, data);
    });
}

int32_t QxType5::WriteBlock(uint8_t block, const uint8_t *data) {
    return CMD_ISO15693_Write(address_, kAddressedFlags, block, 1, uid_, data);
}

// Shares the splitting with ReadBlocks, but each block yields a single status byte, so out needs
// only count bytes.
int32_t QxType5::BlockSecurity(size_t first, size_t count, uint8_t *out) {
    return InParts(first, count, 1, out, [this](uint8_t block, uint8_t n, uint8_t *data) {
        return CMD_ISO15693_GetMultipleBlockSecurity(address_, kAddressedFlags, block, n, uid_, data);
    });
}

}  // namespace ndef
