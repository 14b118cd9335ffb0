// The IFD handler interface (version 3) that pcscd loads: one reader per reader index of the Lun
// (its upper 16 bits); slot 0 is the contactless field, slot 1 the ISO 7816 slot of a reader whose
// channel name asks for it (":contact=N"). Each reader's link lives in a library reader object of its
// own (shared by readers on one link), made current for the calling thread around every call.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "../core/channel_name.h"
#include "contact_slot.h"
#include "library_link.h"
#include "qx_reader.h"

extern "C" {
#include <ifdhandler.h>
#include <reader.h>
}

// C linkage keeps the plain names that pcscd looks up, and the visibility attribute exports them
// even if the build hides symbols by default.
#define QX_IFD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using qxpcsc::Bytes;
using qxpcsc::Slot;

constexpr DWORD kMaxReaders = 16;

// The map's entry for one open reader. The field slot is set for every stored reader, while
// contact stays null unless the channel name gave a selector. The entry stands for one acquired
// link, which must be released once when the entry goes.
struct Reader {
    int32_t library = 0;  // the library's reader object of its link
    std::unique_ptr<qxpcsc::QxReader> field;
    std::unique_ptr<qxpcsc::ContactSlot> contact;
};

// Guards the map and the slots in it. Entry points that use them hold it for their whole call, so
// pointers from FindReader and Find stay valid until they return. It is not recursive: an entry
// point that calls another must not hold it.
std::mutex g_mutex;
std::map<DWORD, Reader> g_readers;

Reader *FindReader(DWORD lun) {
    // The slot number is shifted away: Lun 0x00020001 is slot 1 of reader 2.
    auto it = g_readers.find(lun >> 16);
    return it == g_readers.end() ? nullptr : &it->second;
}

Slot *Find(DWORD lun) {
    Reader *r = FindReader(lun);
    if (!r)
        return nullptr;
    switch (lun & 0xFFFF) {
        case 0:
            return r->field.get();
        case 1:
            // Null for a reader without a contact slot, which callers treat like an unknown Lun.
            return r->contact.get();
        default:
            return nullptr;
    }
}

// The slot of lun, with its reader's library reader object current while `use` lives.
Slot *Enter(DWORD lun, std::optional<qxpcsc::UseReader> &use) {
    Slot *slot = Find(lun);
    // A slot was found, so FindReader cannot return null here. Callers declare `use` after taking
    // the lock, so it is destroyed before the lock is released.
    if (slot)
        use.emplace(FindReader(lun)->library);
    return slot;
}

RESPONSECODE Put(PDWORD length, PUCHAR value, const void *data, DWORD size) {
    // On entry *length is the room in value, on success the bytes written. If the room is too
    // small, neither is changed.
    if (*length < size)
        return IFD_ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(value, data, size);
    *length = size;
    return IFD_SUCCESS;
}

RESPONSECODE PutByte(PDWORD length, PUCHAR value, UCHAR v) {
    return Put(length, value, &v, 1);
}

}  // namespace

QX_IFD_EXPORT RESPONSECODE IFDHCreateChannelByName(DWORD Lun, LPSTR DeviceName) {
    std::lock_guard lock(g_mutex);
    if (!DeviceName || (Lun >> 16) >= kMaxReaders)
        return IFD_COMMUNICATION_ERROR;
    // Looked up before a link is acquired, so opening a second slot does not take the link again.
    if (FindReader(Lun)) {
        // pcscd opens each further slot of a reader with the same name: nothing to do.
        return Find(Lun) ? IFD_SUCCESS : IFD_COMMUNICATION_ERROR;
    }
    // A reader can only be created through slot 0, the slot whose closing also removes it.
    if ((Lun & 0xFFFF) != 0)
        return IFD_COMMUNICATION_ERROR;
    const auto name = qxpcsc::SplitChannelName(DeviceName);
    // A name that does not split never reaches Acquire; both failures leave link empty.
    const auto link = name ? qxpcsc::LibraryLink::Acquire(name->target) : std::nullopt;
    if (!link)
        return IFD_COMMUNICATION_ERROR;
    Reader reader;
    reader.library = link->reader;
    reader.field = std::make_unique<qxpcsc::QxReader>(link->address);
    bool alive = false;
    {
        // The inner scope ends the use of the library reader object before Release can be called
        // on it.
        qxpcsc::UseReader use(link->reader);
        alive = reader.field->Alive();
    }
    // The link is already held here, so giving up has to release it.
    if (!alive) {
        qxpcsc::LibraryLink::Release(link->reader);
        return IFD_COMMUNICATION_ERROR;
    }
    if (name->contactSelector)
        reader.contact = std::make_unique<qxpcsc::ContactSlot>(link->address, *name->contactSelector);
    // Stored only after the reader has answered, so a failed open leaves no entry and can be tried
    // again.
    g_readers[Lun >> 16] = std::move(reader);
    return IFD_SUCCESS;
}

// Channel numbers (reader.conf CHANNELID without DEVICENAME) are serial ports: COMn.
QX_IFD_EXPORT RESPONSECODE IFDHCreateChannel(DWORD Lun, DWORD Channel) {
    // Channel 3 becomes "COM3". The lock is left to the call below, since taking it here too would
    // deadlock.
    std::string name = "COM" + std::to_string(Channel);
    return IFDHCreateChannelByName(Lun, name.data());
}

QX_IFD_EXPORT RESPONSECODE IFDHCloseChannel(DWORD Lun) {
    std::lock_guard lock(g_mutex);
    {
        // Scoped so that the library reader object is no longer in use when the link is released
        // further down.
        std::optional<qxpcsc::UseReader> use;
        Slot *slot = Enter(Lun, use);
        if (!slot)
            return IFD_COMMUNICATION_ERROR;
        slot->PowerDown();
    }
    if ((Lun & 0xFFFF) != 0)
        return IFD_SUCCESS;  // the reader goes with its slot 0
    // Copied out because erase destroys the entry. The slots are destroyed before their link is
    // released.
    const int32_t library = FindReader(Lun)->library;
    g_readers.erase(Lun >> 16);
    qxpcsc::LibraryLink::Release(library);
    return IFD_SUCCESS;
}

QX_IFD_EXPORT RESPONSECODE IFDHGetCapabilities(DWORD Lun, DWORD Tag, PDWORD Length, PUCHAR Value) {
    std::lock_guard lock(g_mutex);
    if (!Length || !Value)
        return IFD_COMMUNICATION_ERROR;
    // These tags are answered before the slot lookup, so they work for a Lun that is not open;
    // such a reader counts as having one slot.
    switch (Tag) {
        case TAG_IFD_SLOTS_NUMBER: {
            Reader *r = FindReader(Lun);
            return PutByte(Length, Value, r && r->contact ? 2 : 1);
        }
        case TAG_IFD_SIMULTANEOUS_ACCESS:
            return PutByte(Length, Value, UCHAR(kMaxReaders));
        case TAG_IFD_THREAD_SAFE:
        case TAG_IFD_SLOT_THREAD_SAFE:
            // Zero tells pcscd not to run calls into this driver in parallel.
            return PutByte(Length, Value, 0);
        default:
            break;
    }
    // Find, not Enter: no library reader object is made current for the tags below. A new tag that
    // has to talk to the reader would need Enter.
    Slot *reader = Find(Lun);
    if (!reader)
        return IFD_COMMUNICATION_ERROR;
    switch (Tag) {
        case TAG_IFD_ATR:
        case SCARD_ATTR_ATR_STRING:
            return Put(Length, Value, reader->Atr().data(), DWORD(reader->Atr().size()));
        case SCARD_ATTR_ICC_PRESENCE:
            // This and the interface status follow the powered state without polling, so a card
            // that is present but unpowered reports 0.
            return PutByte(Length, Value, reader->Powered() ? 2 : 0);
        case SCARD_ATTR_ICC_INTERFACE_STATUS:
            return PutByte(Length, Value, reader->Powered() ? 1 : 0);
        case SCARD_ATTR_VENDOR_NAME: {
            static const char kVendor[] = "QX";
            // sizeof includes the terminating zero, so three bytes are returned.
            return Put(Length, Value, kVendor, sizeof kVendor);
        }
        case SCARD_ATTR_VENDOR_IFD_VERSION: {
            const DWORD version = 0x01000000;
            return Put(Length, Value, &version, sizeof version);
        }
        default:
            return IFD_ERROR_TAG;
    }
}

QX_IFD_EXPORT RESPONSECODE IFDHSetCapabilities(DWORD, DWORD, DWORD, PUCHAR) {
    return IFD_NOT_SUPPORTED;
}

QX_IFD_EXPORT RESPONSECODE IFDHSetProtocolParameters(DWORD Lun, DWORD Protocol, UCHAR, UCHAR, UCHAR, UCHAR) {
    std::lock_guard lock(g_mutex);
    if (!Find(Lun))
        return IFD_COMMUNICATION_ERROR;
    // Contactless cards have no protocol to choose; T=0 and T=1 both reach the block protocol.
    if (Protocol != SCARD_PROTOCOL_T0 && Protocol != SCARD_PROTOCOL_T1)
        return IFD_PROTOCOL_NOT_SUPPORTED;
    return IFD_SUCCESS;
}

QX_IFD_EXPORT RESPONSECODE IFDHPowerICC(DWORD Lun, DWORD Action, PUCHAR Atr, PDWORD AtrLength) {
    std::lock_guard lock(g_mutex);
    std::optional<qxpcsc::UseReader> use;
    Slot *reader = Enter(Lun, use);
    if (!reader)
        return IFD_COMMUNICATION_ERROR;
    // Zeroed before the action, so a failed power-up or a power-down reports no ATR.
    if (AtrLength)
        *AtrLength = 0;
    switch (Action) {
        case IFD_POWER_DOWN:
            reader->PowerDown();
            return IFD_SUCCESS;
        case IFD_POWER_UP:
        case IFD_RESET: {
            // Power-up and reset share one path; PowerUp has to work on a slot that is already
            // powered.
            auto atr = reader->PowerUp();
            if (!atr)
                return IFD_ERROR_POWER_ACTION;
            if (Atr && AtrLength) {
                // The caller's buffer must hold MAX_ATR_SIZE bytes: *AtrLength is only written,
                // not read as a capacity.
                std::memcpy(Atr, atr->data(), std::min<size_t>(atr->size(), MAX_ATR_SIZE));
                *AtrLength = DWORD(std::min<size_t>(atr->size(), MAX_ATR_SIZE));
            }
            return IFD_SUCCESS;
        }
        default:
            return IFD_NOT_SUPPORTED;
    }
}

QX_IFD_EXPORT RESPONSECODE IFDHTransmitToICC(DWORD Lun, SCARD_IO_HEADER SendPci, PUCHAR TxBuffer, DWORD TxLength,
                                             PUCHAR RxBuffer, PDWORD RxLength, PSCARD_IO_HEADER RecvPci) {
    std::lock_guard lock(g_mutex);
    std::optional<qxpcsc::UseReader> use;
    Slot *reader = Enter(Lun, use);
    if (!reader || !RxLength || !RxBuffer || (!TxBuffer && TxLength)) {
        if (RxLength)
            *RxLength = 0;
        return IFD_COMMUNICATION_ERROR;
    }
    // The capacity is saved before the length is zeroed, so each error return from here on reports
    // no bytes.
    const DWORD capacity = *RxLength;
    *RxLength = 0;
    if (RecvPci)
        RecvPci->Protocol = SendPci.Protocol;
    // An APDU needs at least its four header bytes, CLA, INS, P1 and P2.
    if (TxLength < 4)
        return IFD_COMMUNICATION_ERROR;
    Bytes response;
    switch (reader->Transmit(Bytes(TxBuffer, TxBuffer + TxLength), &response)) {
        case Slot::TransmitResult::Ok:
            break;
        // Kept apart from Error so that pcscd learns the card has gone, not that the reader
        // failed.
        case Slot::TransmitResult::CardGone:
            return IFD_ICC_NOT_PRESENT;
        case Slot::TransmitResult::Error:
            return IFD_COMMUNICATION_ERROR;
    }
    if (response.size() < 2)  // no status word: not a response an application can read
        return IFD_COMMUNICATION_ERROR;
    // A response that does not fit is refused whole, since cutting it would lose the status word
    // at its end.
    if (response.size() > capacity)
        return IFD_ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(RxBuffer, response.data(), response.size());
    *RxLength = DWORD(response.size());
    return IFD_SUCCESS;
}

QX_IFD_EXPORT RESPONSECODE IFDHControl(DWORD Lun, DWORD dwControlCode, PUCHAR, DWORD, PUCHAR, DWORD,
                                       LPDWORD pdwBytesReturned) {
    // Done before the lock and the lookup, so the count is zero on every path.
    if (pdwBytesReturned)
        *pdwBytesReturned = 0;
    std::lock_guard lock(g_mutex);
    if (!Find(Lun))
        return IFD_COMMUNICATION_ERROR;
    // The feature list (PIN pads, ...) is empty: these readers have none of the features.
    return dwControlCode == CM_IOCTL_GET_FEATURE_REQUEST ? IFD_SUCCESS : IFD_ERROR_NOT_SUPPORTED;
}

QX_IFD_EXPORT RESPONSECODE IFDHICCPresence(DWORD Lun) {
    std::lock_guard lock(g_mutex);
    std::optional<qxpcsc::UseReader> use;
    Slot *reader = Enter(Lun, use);
    if (!reader)
        return IFD_COMMUNICATION_ERROR;
    // Polling may talk to the reader, hence Enter above: an unpowered contact slot, for one, is
    // probed with a reset.
    return reader->Poll() == Slot::Presence::Present ? IFD_ICC_PRESENT : IFD_ICC_NOT_PRESENT;
}
