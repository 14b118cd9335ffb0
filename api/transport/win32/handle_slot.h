// Win32 handles and sockets kept in the int members the platform-neutral transport classes hold.
// Windows keeps kernel handles 32-bit significant on every architecture (so that 32-bit and 64-bit
// processes can share them), so the value survives the round trip; INVALID_HANDLE_VALUE and
// INVALID_SOCKET both become -1.
#pragma once

// winsock2.h before windows.h.
#include <winsock2.h>

#include <windows.h>

#include <cstdint>

namespace qx::win32 {

inline int ToSlot(HANDLE handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}
inline HANDLE FromSlot(int slot) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(slot));
}
inline int ToSlot(SOCKET socket) {
    return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket);
}
inline SOCKET SocketFromSlot(int slot) {
    return slot < 0 ? INVALID_SOCKET : static_cast<SOCKET>(slot);
}

}  // namespace qx::win32
