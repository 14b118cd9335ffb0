// Replies of every length over USB: the reader sends as many reports as the library reads for the
// reply's length byte, so no reply waits for a report that never comes.
#include <gtest/gtest.h>
#include <qxapi.h>

#include <chrono>

#include "core/frame.h"
#include "link_env.h"

namespace qxsim::test {
namespace {

// Answers every request with a reply of as many data bytes as its first payload byte asks for
// (status 0, then 1, 2, 3, ...).
class LengthReader final : public ServedReader {
public:
    std::optional<Bytes> Receive(const uint8_t *frame, size_t n, const std::string &) override {
        Request req;
        if (ParseRequest(frame, n, &req) != FrameError::None || req.payload.empty())
            return std::nullopt;
        size_t length = req.payload[0];
        if (length == 0) {  // no data at all: STX, header, address, 0, BCC, ETX
            uint8_t bcc = uint8_t(req.header ^ uint8_t(req.address));
            return Bytes{0x02, req.header, uint8_t(req.address), 0x00, bcc, 0x03};
        }
        return BuildReply(req.header, uint8_t(req.address), Data(length));
    }
    int AddReportSink(ReportSink) override { return 1; }
    void RemoveReportSink(int) override {}
    unsigned FirmwareBaud() const override { return 0; }

    static Bytes Data(size_t length) {
        Bytes d(length);
        for (size_t i = 0; i < length; ++i)
            d[i] = uint8_t(i);
        return d;
    }
};

TEST(UsbReports, EveryReplyLengthArrivesWithoutWaitingForAMissingReport) {
    LengthReader reader;
    LibLink env(LinkKind::Usb, reader);
    for (int length = 0; length <= 250; ++length) {
        SCOPED_TRACE("L = " + std::to_string(length));
        uint8_t block[256] = {0x0A, 0, 0, uint8_t(length)};
        int32_t n = 2;
        auto start = std::chrono::steady_clock::now();
        int32_t result = GenericCMD(0, 1, block, &n);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(1000));
        if (length == 0) {
            EXPECT_EQ(result, 4);  // an empty data field fails the frame check
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_EQ(n, length);
        EXPECT_EQ(Bytes(block, block + n), LengthReader::Data(size_t(length)));
    }
}

}  // namespace
}  // namespace qxsim::test
