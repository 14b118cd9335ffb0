// Commands from several threads share one link: each gets the reply to its own request.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "protocol/reader.h"
#include "qxapi.h"
#include "support/pty_reader.h"

using qxtest::Bytes;
using qxtest::PtyReader;

TEST(DispatcherConcurrency, EachThreadGetsItsOwnReply) {
    PtyReader reader{2};
    // The reader echoes the request's payload after a status byte.
    reader.SetScript([](const qxtest::Request &r) {
        Bytes data(r.payload.size() + 1, 0x00);
        std::copy(r.payload.begin(), r.payload.end(), data.begin() + 1);
        return PtyReader::Answer{qxtest::ReplyTo(r, data), 0};
    });
    QX_SetCommunicationType(0);
    ASSERT_EQ(OpenComm("COM2", 115200), 0);

    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    auto worker = [&](uint8_t tag) {
        for (int i = 0; i < 40; ++i) {
            const uint8_t payload[2] = {tag, static_cast<uint8_t>(i)};
            uint8_t out[256] = {};
            uint16_t n = 0;
            const int32_t r = qx::DefaultReader().Execute(0, 0x0A, 2, 0, payload, out, &n, 500, 1);
            if (r != 0)
                ++failures;
            else if (n != 3 || out[1] != tag || out[2] != i)
                ++mismatches;
        }
    };
    std::thread a(worker, 0xA1);
    std::thread b(worker, 0xB2);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(reader.RequestCount(), 80u);
    CloseComm();
}
