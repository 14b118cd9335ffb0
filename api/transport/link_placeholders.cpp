// Stand-ins for the UDP and USB branches while those links are not built in; real definitions
// override these weak ones.
#include "transport/communication.h"
#include "transport/udp_svr.h"

__attribute__((weak)) int TCommunication::StartUdp(uint16_t) { return -1; }
__attribute__((weak)) int TCommunication::StopUdp() { udp_.reset(); return 0; }
__attribute__((weak)) int TCommunication::SetUdpRemote(const char *, uint16_t) { return -1; }
__attribute__((weak)) int TCommunication::SendUdp(const uint8_t *, uint16_t) { return 0; }
__attribute__((weak)) int TCommunication::ReceiveUdp(uint8_t *, uint16_t *len, uint16_t, char *, uint16_t)
{
    *len = 0;
    return 0;
}
__attribute__((weak)) void TCommunication::SetUsbReaderFound(void (*)(int32_t)) {}
__attribute__((weak)) int TCommunication::SearchUsb() { return 0; }
__attribute__((weak)) int TCommunication::SelectUsb(int32_t) { return 0; }
__attribute__((weak)) int TCommunication::CloseUsb() { return 0; }
__attribute__((weak)) int TCommunication::SendUsb(const uint8_t *, uint16_t) { return -1; }
__attribute__((weak)) int TCommunication::ReceiveUsb(uint8_t *, uint16_t *len, uint16_t)
{
    *len = 0;
    return -1;
}

__attribute__((weak)) TUDPSvr::TUDPSvr() {}
__attribute__((weak)) TUDPSvr::~TUDPSvr() {}
