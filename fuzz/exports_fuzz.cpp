// Runs the library's exports against a reader whose replies are fuzzed. The reader sits on the master
// side of a pseudo-terminal that the library opens as its serial port; it answers every request with a
// well-formed frame (its header, address, check byte) around a data field taken from the input, so
// that every exchange completes at once and the exports' handling of reply data is what is fuzzed
// (the framing itself is reply_fuzz's). Every output buffer lives on the heap with the room the
// header promises (254 bytes, or the documented size), so that a write past it is caught.
//
// Input: byte 0 picks the export, byte 1 its small arguments; then data fields, each a length byte and
// that many bytes, one per request. When they run out the reader answers with status 01.
#include <fcntl.h>
#include <poll.h>
#include <qxapi.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The fuzzed reader.
class Reader {
public:
    Reader() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            std::abort();
        ::setenv("QXAPI_COM1", ::ptsname(master_), 1);
        thread_ = std::thread([this] { Serve(); });
    }
    void SetReplies(const uint8_t *data, size_t size) {
        std::lock_guard<std::mutex> g(mu_);
        replies_.assign(data, data + size);
        at_ = 0;
    }

private:
    void Serve() {
        std::vector<uint8_t> in;
        uint8_t buf[1024];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            in.insert(in.end(), buf, buf + n);
            // Requests: 02 header addr cmd len time payload[len-1] bcc 03.
            while (in.size() >= 5 && in[0] == 0x02 && in.size() >= size_t(in[4]) + 7) {
                const size_t total = size_t(in[4]) + 7;
                Answer(in.data(), total);
                in.erase(in.begin(), in.begin() + long(total));
            }
            if (!in.empty() && in[0] != 0x02)
                in.clear();
        }
    }
    void Answer(const uint8_t *request, size_t requestLen) {
        std::vector<uint8_t> data;
        {
            std::lock_guard<std::mutex> g(mu_);
            if (at_ < replies_.size()) {
                const size_t len = std::min<size_t>(replies_[at_], replies_.size() - at_ - 1);
                data.assign(replies_.begin() + long(at_ + 1), replies_.begin() + long(at_ + 1 + len));
                at_ += 1 + len;
            }
        }
        if (data.empty())
            data.push_back(0x01);
        // A new device address is answered from that address.
        const uint8_t address = request[3] == 0x06 && requestLen >= 10 ? request[7] : request[2];
        std::vector<uint8_t> frame{0x02, request[1], address, uint8_t(data.size())};
        frame.insert(frame.end(), data.begin(), data.end());
        uint8_t x = 0;
        for (size_t i = 1; i < frame.size(); ++i)
            x ^= frame[i];
        frame.push_back(x);
        frame.push_back(0x03);
        (void)::write(master_, frame.data(), frame.size());
    }

    int master_ = -1;
    std::thread thread_;
    std::mutex mu_;
    std::vector<uint8_t> replies_;
    size_t at_ = 0;
};

// Heap buffers of exactly the given size, filled with a pattern.
struct Out {
    explicit Out(size_t n = 254) : bytes(n, 0xA5) {}
    uint8_t *p() { return bytes.data(); }
    char *c() { return reinterpret_cast<char *>(bytes.data()); }
    std::vector<uint8_t> bytes;
};

using Call = std::function<void(uint8_t arg)>;

const std::vector<Call> &Calls() {
    static const uint8_t key[16] = {};
    static const std::vector<Call> calls = {
        [](uint8_t) {
            Out v(255);
            GetVersionNum(0, v.c());
        },
        [](uint8_t) {
            Out s;
            int32_t a = 0;
            GetSerialNum(0, &a, s.p());
        },
        [](uint8_t) {
            Out u;
            GetUserInfo(0, u.p());
        },
        [](uint8_t) {
            Out k;
            GetKey(0, k.p());
        },
        [](uint8_t) {
            Out m;
            GetWiegandMode(0, m.p());
        },
        [](uint8_t) {
            Out v(1);
            GetPort(0, v.p());
        },
        [](uint8_t arg) {
            Out b(256);
            int32_t len = arg % 8;
            GenericCMD(0, 1, b.p(), &len);
        },
        [](uint8_t arg) {
            Out a;
            MF_Request(0, arg & 1, a.p());
        },
        [](uint8_t) {
            Out s(4), e(1);
            MF_Anticoll(0, s.p(), e.p());
        },
        [](uint8_t) {
            Out s(4), e(1);
            MF_Anticoll2(0, s.p(), e.p());
        },
        [](uint8_t arg) {
            Out d(16 * 4);
            MF_Read(0, arg, uint8_t(arg % 4 + 1), d.p());
        },
        [](uint8_t) {
            int32_t v = 0;
            MF_ReadValue(0, 4, &v);
        },
        [](uint8_t arg) {
            Out s;
            int32_t n = 0;
            MF_HLRequest(0, arg & 1, &n, s.p());
        },
        [](uint8_t) {
            Out s(4), c(1);
            MF_UL_AnticollL1(0, s.p(), c.p());
        },
        [](uint8_t) {
            Out d(16);
            MF_UL_Read(0, 4, d.p());
        },
        [](uint8_t arg) {
            Out a;
            int32_t n = 0;
            RATS(0, arg % 14, 5, a.p(), &n);
        },
        [](uint8_t) {
            Out a;
            int32_t n = 0;
            RequestType_B(0, 0, 0, a.p(), &n);
        },
        [](uint8_t) {
            Out f(4), r;
            AntiType_B(0, f.p(), r.p());
        },
        [](uint8_t) {
            Out d;
            int32_t t = 0;
            Request_AB(0, &t, d.p());
        },
        [](uint8_t arg) {
            Out b;
            uint8_t len = arg % 16;
            Generic_B(0, &len, b.p());
        },
        [](uint8_t arg) {
            Out b(255);
            CMD_ISO15693_Generic(0, arg % 16, b.p());
        },
        [](uint8_t) {
            Out d(4);
            SHC1102_Read(0, 1, d.p());
        },
        [](uint8_t arg) {
            uint8_t v = 0;
            MF_DFEV1_GetKeyVersion(0, 0, arg % 14, &v);
        },
        [](uint8_t) {
            std::vector<uint32_t> a(64);
            int32_t n = 0;
            MF_DFEV1_GetApplicationIDs(0, 0, a.data(), &n);
        },
        [](uint8_t) {
            Out v;
            int32_t n = 0;
            MF_DFEV1_GetVersion(0, 0, v.p(), &n);
        },
        [](uint8_t) {
            int32_t f = 0;
            MF_DFEV1_GetFreeMem(0, 0, &f);
        },
        [](uint8_t) {
            Out u;
            int32_t n = 0;
            MF_DFEV1_GetCardUID(0, 0, u.p(), &n);
        },
        [](uint8_t) {
            Out f(32);
            int32_t n = 0;
            MF_DFEV1_GetFileIDs(0, 0, f.p(), &n);
        },
        [](uint8_t arg) {
            Out s;
            MF_DFEV1_GetFileSettings(0, 0, arg % 32, s.p());
        },
        [](uint8_t arg) {
            uint8_t s = 0, k = 0, c = 0;
            MF_DFEV1_GetKeySettings(0, arg % 14, &s, &k, &c);
        },
        [](uint8_t arg) {
            Out d(8192);
            int32_t n = 0;
            MF_DFEV1_ReadData(0, 0, arg % 32, 0, 0, arg, d.p(), &n);
        },
        [](uint8_t arg) {
            Out d(8192);
            int32_t n = 0;
            MF_DFEV1_ReadRecord(0, 0, arg % 32, 0, 0, arg % 8, 4, d.p(), &n);
        },
        [](uint8_t arg) {
            int32_t v = 0;
            MF_DFEV1_GetValue(0, 0, arg % 32, 0, &v);
        },
        [](uint8_t) { MF_Plus_SL1AESAuth(0, key); },
    };
    return calls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Never destroyed: its thread serves until the process ends.
    static Reader &reader = *new Reader;
    static const bool open = [] {
        QX_SetCommunicationType(0);
        return OpenComm("COM1", 115200) == 0;
    }();
    if (!open)
        std::abort();
    if (size < 2)
        return 0;
    const std::vector<Call> &calls = Calls();
    reader.SetReplies(data + 2, size - 2);
    calls[data[0] % calls.size()](data[1]);
    return 0;
}
