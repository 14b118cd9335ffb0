// The host library connected to an in-process virtual reader over one of the three links.
#pragma once

#include <gtest/gtest.h>
#include <qxapi.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cards/registry.h"
#include "links/pty_link.h"
#include "links/udp_link.h"
#include "links/usb_link.h"
#include "raw_client.h"
#include "reader.h"

namespace qxsim::test {

enum class LinkKind { Serial, Udp, Usb };

inline const char *LinkName(LinkKind k) {
    return k == LinkKind::Serial ? "Serial" : k == LinkKind::Udp ? "Udp" : "Usb";
}

class LibLink {
public:
    explicit LibLink(LinkKind kind, ServedReader &reader) : kind_(kind) {
        switch (kind) {
            case LinkKind::Serial: {
                auto pty = std::make_unique<PtyLink>();
                pty_ = pty.get();
                link_ = std::move(pty);
                break;
            }
            case LinkKind::Udp: {
                auto udp = std::make_unique<UdpLink>("127.0.0.1", 0);
                udp_ = udp.get();
                link_ = std::move(udp);
                break;
            }
            case LinkKind::Usb:
                usb_dir_ = std::filesystem::temp_directory_path() / ("qxsim-libusb-" + std::to_string(getpid()));
                link_ = std::make_unique<UsbLink>(UsbDevice{usb_dir_, 2, "04d8:000c", "sim0"});
                break;
        }
        link_->Attach(reader);
        link_->Start();
        Connect();
    }
    ~LibLink() {
        Disconnect();
        link_->Stop();
        if (!usb_dir_.empty())
            std::filesystem::remove_all(usb_dir_);
    }

    // Opens the library's side of the link; returns whether it worked.
    bool Connect() {
        switch (kind_) {
            case LinkKind::Serial:
                setenv("QXAPI_COM7", pty_->SlavePath().c_str(), 1);
                QX_SetCommunicationType(0);
                return OpenComm("COM7", 115200) == 0;
            case LinkKind::Udp:
                QX_SetCommunicationType(2);
                return QX_UDPRun(FreeUdpPort()) == 0 && QX_SetRemoteIPPort("127.0.0.1", udp_->Port()) == 0;
            case LinkKind::Usb:
                setenv("QXAPI_USB_DIR", usb_dir_.c_str(), 1);
                QX_SetCommunicationType(1);
                return SearchAndOpenUSBPorts() >= 1 && UsingUSBPort(0) == 0;
        }
        return false;
    }
    void Disconnect() {
        switch (kind_) {
            case LinkKind::Serial:
                CloseComm();
                break;
            case LinkKind::Udp:
                QX_UDPStop();
                break;
            case LinkKind::Usb:
                CloseUSBPorts();
                break;
        }
    }
    Link &link() { return *link_; }
    PtyLink *pty() { return pty_; }

private:
    LinkKind kind_;
    std::unique_ptr<Link> link_;
    PtyLink *pty_ = nullptr;
    UdpLink *udp_ = nullptr;
    std::string usb_dir_;
};

// The usual fixture of the library-driven tests: a virtual reader with the library connected to it
// over the serial link.
class SerialLibTest : public ::testing::Test {
protected:
    void SetUp() override { env = std::make_unique<LibLink>(LinkKind::Serial, reader); }
    void TearDown() override { env.reset(); }

    // Puts a card of a config description into the field.
    template <class T = Card>
    std::shared_ptr<T> Insert(const nlohmann::json &cfg) {
        auto c = std::dynamic_pointer_cast<T>(MakeCard(cfg));
        reader.AddCard(c);
        return c;
    }
    // Activates a card with a 7-byte UID on both cascade levels and opens ISO 14443-4 with RATS;
    // the ATS goes to `ats` (254 bytes) and its length to `atsLength` when given.
    void ActivateLayer4(uint8_t cid, uint8_t *ats = nullptr, int32_t *atsLength = nullptr) {
        uint8_t atqa[2], serial[5], extra, buffer[254];
        int32_t n = 0;
        ASSERT_EQ(MF_Request(0, 1, atqa), 0);
        ASSERT_EQ(MF_Anticoll(0, serial, &extra), 0);
        ASSERT_EQ(MF_Select(0, serial), 0);
        ASSERT_EQ(MF_Anticoll2(0, serial, &extra), 0);
        ASSERT_EQ(MF_Select2(0, serial), 0);
        ASSERT_EQ(RATS(0, cid, 5, ats ? ats : buffer, atsLength ? atsLength : &n), 0);
    }
    // Entries in the reader's request log.
    size_t Logged() {
        return reader.With([](const ReaderState &s) { return s.log.size(); });
    }

    Reader reader;
    std::unique_ptr<LibLink> env;
};

}  // namespace qxsim::test
