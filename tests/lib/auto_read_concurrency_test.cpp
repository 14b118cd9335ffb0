// Auto-read mode on a scripted serial reader: the worker thread, the reports it hands to the host's
// callbacks, and the ways the mode ends.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qxapi.h"
#include "support/pty_reader.h"
#include "support/threads.h"
#include "support/udp_reader.h"

using namespace std::chrono_literals;
using qxtest::Hex;
using qxtest::PtyReader;
using qxtest::ThreadCount;

namespace {

// What the callbacks saw, shared with the worker thread.
struct Reports {
    // The worker thread writes these fields through the callbacks while the test thread reads
    // them, so both sides take this lock. Tests set throwsLeft and stopInCallback without it, but
    // only before AutoRead_Run starts the worker.
    std::mutex mu;
    // Notified by OnText alone. OnTextEx stores its data without a signal, so tests wait for texts
    // and then sleep briefly before they look at exTexts.
    std::condition_variable cv;
    std::vector<std::string> texts;
    std::vector<std::string> exTexts;
    // Runs parallel to exTexts and exSources: the same index in all three belongs to one call of
    // OnTextEx.
    std::vector<int32_t> exTypes;
    std::vector<std::string> exSources;
    // How many further OnText calls are to throw. Each one counts it down after storing its text,
    // so a throwing call still satisfies WaitForTexts.
    int throwsLeft = 0;
    bool stopInCallback = false;
    // Stays -1 until OnText has stopped the mode itself; then it holds what IsAutoRead returned
    // while that callback was still running.
    int32_t isAutoReadInCallback = -1;

    void Reset() {
        std::lock_guard<std::mutex> g(mu);
        texts.clear();
        exTexts.clear();
        exTypes.clear();
        exSources.clear();
        throwsLeft = 0;
        stopInCallback = false;
        isAutoReadInCallback = -1;
    }
    // Counts from the last Reset, not from this call: a test that has already seen one report
    // waits for the second with n = 2. Texts that arrived earlier count at once, and false means
    // the limit ran out.
    bool WaitForTexts(size_t n, std::chrono::milliseconds limit = 3000ms) {
        std::unique_lock<std::mutex> g(mu);
        return cv.wait_for(g, limit, [&] { return texts.size() >= n; });
    }
    size_t TextCount() {
        std::lock_guard<std::mutex> g(mu);
        return texts.size();
    }
};
// One for the whole program, so that a worker's last touch never meets a destroyed object.
Reports g_reports;

void QXAPI_CALL OnText(const char *text) {
    Reports &r = g_reports;
    bool stop = false;
    {
        // The block ends the lock before AutoRead_Stop is called, so no library call that stops
        // the worker runs under it. The mutex is not recursive, and the stop branch below locks it
        // again.
        std::lock_guard<std::mutex> g(r.mu);
        r.texts.emplace_back(text);
        stop = r.stopInCallback;
        if (r.throwsLeft > 0) {
            --r.throwsLeft;
            // The notify at the end of the function is skipped by the throw, so a waiting test has
            // to be woken here. Unwinding then releases the lock.
            r.cv.notify_all();
            throw std::runtime_error("host callback failed");
        }
    }
    if (stop) {
        AutoRead_Stop();
        std::lock_guard<std::mutex> g(r.mu);
        r.isAutoReadInCallback = IsAutoRead();
    }
    r.cv.notify_all();
}

void QXAPI_CALL OnTextEx(const char *text, int32_t linkType, const char *source) {
    Reports &r = g_reports;
    std::lock_guard<std::mutex> g(r.mu);
    r.exTexts.emplace_back(text);
    r.exTypes.push_back(linkType);
    r.exSources.emplace_back(source);
}

// The worker is the only thread the library starts.
bool WaitForThreadCount(int n, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ThreadCount() == n)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last sample after the deadline, so that a thread which ended during the final sleep
    // still counts.
    return ThreadCount() == n;
}

long long MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Each test begins with COM1 open on the scripted reader and the mode off, and passes only if no
// worker is left once TearDown has stopped the mode.
class AutoRead : public ::testing::Test {
protected:
    void SetUp() override {
        reports_.Reset();
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
        // Taken with the port open and the mode off, so baseline_ + 1 later means exactly one
        // worker.
        baseline_ = ThreadCount();
    }
    void TearDown() override {
        AutoRead_Stop();
        // The callbacks are removed and the port closed only after this wait, so a worker that is
        // still finishing finds both in place.
        EXPECT_TRUE(WaitForThreadCount(baseline_)) << "the worker did not end";
        SetOnAutoRead(nullptr);
        SetOnAutoReadEx(nullptr);
        CloseComm();
    }

    // The UDP link on a free local port, aimed at reader; StopUdp goes back to the serial link.
    static void StartUdp(const qxtest::UdpReader &reader, uint16_t *localPort) {
        *localPort = qxtest::FreeUdpPort();
        QX_SetCommunicationType(2);
        // A failed ASSERT in a helper returns from the helper only, which is why callers wrap
        // StartUdp in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(QX_UDPRun(*localPort), 0);
        ASSERT_EQ(QX_SetRemoteIPPort(reader.Address().c_str(), reader.Port()), 0);
    }
    static void StopUdp() {
        // Tests call this before their own fatal assertions and keep the wait's outcome in a bool.
        // A failed assertion then cannot leave the UDP link selected for TearDown or the next
        // test.
        AutoRead_Stop();
        QX_UDPStop();
        QX_SetCommunicationType(0);
    }

    PtyReader reader_{1};
    Reports &reports_ = g_reports;
    int baseline_ = 0;
};

TEST_F(AutoRead, ReportsReachBothCallbacksAsHexText) {
    SetOnAutoRead(OnText);
    SetOnAutoReadEx(OnTextEx);
    EXPECT_EQ(AutoRead_Run(), 0);
    // A second run while the mode is on also returns 0 but starts no thread, as the count below
    // shows.
    EXPECT_EQ(AutoRead_Run(), 0);
    EXPECT_EQ(IsAutoRead(), 1);
    EXPECT_EQ(ThreadCount(), baseline_ + 1);

    reader_.Send(Hex("02 0A FF"));
    ASSERT_TRUE(reports_.WaitForTexts(1));
    // The wait ends on OnText's signal, and OnTextEx has its turn after that without a signal of
    // its own.
    std::this_thread::sleep_for(50ms);
    std::lock_guard<std::mutex> g(reports_.mu);
    EXPECT_EQ(reports_.texts[0], "020AFF");
    ASSERT_EQ(reports_.exTexts.size(), 1u);
    EXPECT_EQ(reports_.exTexts[0], "020AFF");
    EXPECT_EQ(reports_.exTypes[0], 0);
    EXPECT_EQ(reports_.exSources[0], "");
    EXPECT_EQ(reader_.RequestCount(), 0u);  // the worker only listens
}

TEST_F(AutoRead, OverUdpTheExtendedCallbackGetsTheSender) {
    qxtest::UdpReader udpReader{"127.0.0.2"};
    uint16_t localPort = 0;
    ASSERT_NO_FATAL_FAILURE(StartUdp(udpReader, &localPort));
    SetOnAutoRead(OnText);
    SetOnAutoReadEx(OnTextEx);
    AutoRead_Run();
    udpReader.SendTo(localPort, Hex("02 0A FF"));
    const bool reported = reports_.WaitForTexts(1);
    std::this_thread::sleep_for(50ms);
    StopUdp();
    ASSERT_TRUE(reported);
    std::lock_guard<std::mutex> g(reports_.mu);
    ASSERT_EQ(reports_.exTexts.size(), 1u);
    EXPECT_EQ(reports_.exTexts[0], "020AFF");
    EXPECT_EQ(reports_.exTypes[0], 2);
    EXPECT_EQ(reports_.exSources[0], "127.0.0.2");
}

// A reader that sends 100 reports a second over UDP: each datagram is its own report, none is lost
// and they arrive in order, although a pass waits 100 ms for the first.
TEST_F(AutoRead, OverUdpEveryQueuedDatagramIsReportedInOrder) {
    qxtest::UdpReader udpReader{"127.0.0.2"};
    uint16_t localPort = 0;
    ASSERT_NO_FATAL_FAILURE(StartUdp(udpReader, &localPort));
    SetOnAutoRead(OnText);
    AutoRead_Run();
    constexpr int kReports = 100;
    for (int i = 0; i < kReports; ++i) {
        // The last byte numbers the report, so a lost, merged or reordered datagram shows in the
        // comparison: i = 10 must give "020A0A".
        udpReader.SendTo(localPort, {0x02, 0x0A, static_cast<uint8_t>(i)});
        std::this_thread::sleep_for(10ms);
    }
    const bool all = reports_.WaitForTexts(kReports, 2000ms);
    StopUdp();
    EXPECT_TRUE(all) << reports_.TextCount() << " of " << kReports << " reported";
    std::lock_guard<std::mutex> g(reports_.mu);
    std::vector<std::string> expected;
    for (int i = 0; i < kReports; ++i)
        expected.push_back("020A" + qxtest::ToHex({static_cast<uint8_t>(i)}));
    EXPECT_EQ(reports_.texts, expected);
}

TEST_F(AutoRead, AFullPassFitsItsText) {
    SetOnAutoRead(OnText);
    AutoRead_Run();
    // One pass takes at most 255 bytes, so 300 bytes arrive as 255 and then 45. At two hex digits
    // a byte, the texts are 510 and 90 characters long.
    qxtest::Bytes burst(300, 0xAB);
    reader_.Send(burst);
    ASSERT_TRUE(reports_.WaitForTexts(2));
    std::lock_guard<std::mutex> g(reports_.mu);
    EXPECT_EQ(reports_.texts[0].size(), 2u * 255u);
    EXPECT_EQ(reports_.texts[1].size(), 2u * 45u);
}

TEST_F(AutoRead, ACommandEndsTheModeAndRunStartsItAgain) {
    SetOnAutoRead(OnText);
    AutoRead_Run();
    char version[256];
    EXPECT_EQ(GetVersionNum(0, version), 0);
    EXPECT_EQ(IsAutoRead(), 0);
    // The mode flag is already off when the command returns, but the thread may take longer to
    // end, so its count is polled.
    EXPECT_TRUE(WaitForThreadCount(baseline_));

    // Run alone restarts it, although AutoRead_Stop was never called.
    AutoRead_Run();
    EXPECT_EQ(IsAutoRead(), 1);
    EXPECT_EQ(ThreadCount(), baseline_ + 1);
    reader_.Send(Hex("11 22"));
    ASSERT_TRUE(reports_.WaitForTexts(1));
    std::lock_guard<std::mutex> g(reports_.mu);
    EXPECT_EQ(reports_.texts[0], "1122");
}

TEST_F(AutoRead, StopThenRunKeepsOneWorker) {
    SetOnAutoRead(OnText);
    AutoRead_Run();
    AutoRead_Stop();
    EXPECT_EQ(IsAutoRead(), 0);
    AutoRead_Run();
    EXPECT_EQ(IsAutoRead(), 1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ThreadCount(), baseline_ + 1);
    reader_.Send(Hex("33"));
    ASSERT_TRUE(reports_.WaitForTexts(1));
    // Gives a surplus worker time to deliver a report of its own before the count is checked.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(reports_.TextCount(), 1u);  // one worker, one report
}

TEST_F(AutoRead, RawReceivesAndTheGenericCommandLeaveTheModeOn) {
    AutoRead_Run();
    uint8_t data[256];
    int32_t count = 0;
    // The result and the count are left unchecked, since only the mode staying on matters here.
    ReadOriginalData(100, sizeof data, data, &count);
    EXPECT_EQ(IsAutoRead(), 1);
    // 0x0A is also the command GetVersionNum sends. Sent through GenericCMD it leaves the mode on,
    // while GetVersionNum ends it.
    uint8_t block[256] = {0x0A};
    int32_t length = 1;
    EXPECT_EQ(GenericCMD(0, 0, block, &length), 0);
    EXPECT_EQ(IsAutoRead(), 1);
    EXPECT_EQ(ThreadCount(), baseline_ + 1);
}

TEST_F(AutoRead, CloseCommWaitsForTheWorkerOnlyWhenTheModeIsOn) {
    AutoRead_Run();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CloseComm(), 0);
    // The lower bound shows that closing waited for the worker; the second close, with the mode
    // off, must stay below the same 200 ms.
    EXPECT_GE(MsSince(start), 200);
    EXPECT_EQ(IsAutoRead(), 0);

    ASSERT_EQ(OpenComm("COM1", 115200), 0);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(CloseComm(), 0);
    EXPECT_LT(MsSince(start), 200);
}

TEST_F(AutoRead, AThrowingCallbackDoesNotEndTheWorker) {
    reports_.throwsLeft = 1;
    SetOnAutoRead(OnText);
    SetOnAutoReadEx(OnTextEx);
    AutoRead_Run();
    reader_.Send(Hex("01"));
    ASSERT_TRUE(reports_.WaitForTexts(1));
    // Keeps the two bytes apart, so that "02" comes as a report of its own after the exception and
    // is not joined to "01".
    std::this_thread::sleep_for(600ms);
    reader_.Send(Hex("02"));
    ASSERT_TRUE(reports_.WaitForTexts(2));
    EXPECT_EQ(IsAutoRead(), 1);
    std::this_thread::sleep_for(50ms);
    std::lock_guard<std::mutex> g(reports_.mu);
    EXPECT_EQ(reports_.texts[1], "02");
    // The other callback still got the first report.
    ASSERT_GE(reports_.exTexts.size(), 1u);
    EXPECT_EQ(reports_.exTexts[0], "01");
}

TEST_F(AutoRead, ACallbackMayStopTheMode) {
    reports_.stopInCallback = true;
    SetOnAutoRead(OnText);
    SetOnAutoReadEx(OnTextEx);
    AutoRead_Run();
    reader_.Send(Hex("0102"));
    ASSERT_TRUE(reports_.WaitForTexts(1));
    // The text is stored before the callback stops the mode, so the wait above can end too early
    // to read isAutoReadInCallback. Once the worker has ended, the value is final.
    EXPECT_TRUE(WaitForThreadCount(baseline_));
    EXPECT_EQ(IsAutoRead(), 0);
    std::lock_guard<std::mutex> g(reports_.mu);
    EXPECT_EQ(reports_.isAutoReadInCallback, 0);
    EXPECT_TRUE(reports_.exTexts.empty());  // the mode was off before the second callback's turn
}

}  // namespace
