// Several reader objects in one process, each on its own pseudo-terminal reader: threads on different
// readers never see each other's replies or reports, threads on one reader take turns, and a reader
// in use by another thread cannot be destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "qxapi.h"
#include "support/pty_reader.h"

using namespace std::chrono_literals;
using qxtest::Bytes;
using qxtest::PtyReader;

namespace {

// A library reader with its link open on its own scripted reader.
struct Pair {
    std::unique_ptr<PtyReader> device;
    int32_t id = -1;
};

Pair OpenPair(int port) {
    Pair p;
    p.device = std::make_unique<PtyReader>(port);
    p.id = QX_CreateReader();
    EXPECT_GT(p.id, 0);
    EXPECT_EQ(QX_UseReader(p.id), 0);
    EXPECT_EQ(QX_OpenTarget((p.device->SlavePath() + ":baud=115200").c_str()), 0);
    EXPECT_EQ(QX_UseReader(0), 0);
    return p;
}

std::string LastError() {
    char text[256] = {};
    QX_GetLastError(text, sizeof text);
    return text;
}

TEST(ReaderObjects, EightReadersEightThreadsEachGetTheirOwnReplies) {
    constexpr int kReaders = 8, kThreadsPerReader = 8, kCommands = 5000;
    std::vector<Pair> pairs;
    for (int i = 0; i < kReaders; ++i) {
        pairs.push_back(OpenPair(40 + i));
        // Each reader answers Read_FormatData with its own tag, then the five parameters it was sent.
        const auto tag = static_cast<uint8_t>(0xA0 + i);
        pairs.back().device->SetScript([tag](const qxtest::Request &r) {
            Bytes data(r.payload.size() + 2, 0x00);
            data[1] = tag;
            std::copy(r.payload.begin(), r.payload.end(), data.begin() + 2);
            return PtyReader::Answer{qxtest::ReplyTo(r, data), 0};
        });
    }
    std::atomic<int> failures{0}, mixUps{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i) {
        for (int t = 0; t < kThreadsPerReader; ++t) {
            threads.emplace_back([&, i, t] {
                if (QX_UseReader(pairs[i].id) != 0) {
                    ++failures;
                    return;
                }
                for (int n = 0; n < kCommands; ++n) {
                    const uint8_t p[5] = {uint8_t(i), uint8_t(t), uint8_t(n), uint8_t(n >> 8), 0x5A};
                    uint8_t out[256] = {};
                    const int32_t r = Read_FormatData(0, p[0], p[1], p[2], p[3], p[4], out, 0);
                    if (r != 0)
                        ++failures;
                    else if (out[0] != 0xA0 + i || std::memcmp(out + 1, p, sizeof p) != 0)
                        ++mixUps;
                }
                QX_UseReader(0);
            });
        }
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mixUps.load(), 0);
    for (auto &p : pairs) {
        EXPECT_EQ(p.device->RequestCount(), size_t(kThreadsPerReader * kCommands));
        EXPECT_TRUE(p.device->Garbage().empty()) << "requests of two threads were interleaved on one line";
        EXPECT_EQ(QX_DestroyReader(p.id), 0);
    }
}

// What the callbacks of one reader saw.
struct Seen {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::string> texts;
    std::vector<int32_t> readers;  // the id passed to the callback
    std::vector<int32_t> current;  // QX_CurrentReader inside the callback
};

void QXAPI_CALL Collect(void *user, int32_t reader, const char *text, int32_t linkType, const char *) {
    auto *seen = static_cast<Seen *>(user);
    const int32_t current = QX_CurrentReader();
    std::lock_guard<std::mutex> g(seen->mu);
    seen->texts.push_back(text + std::string("/") + std::to_string(linkType));
    seen->readers.push_back(reader);
    seen->current.push_back(current);
    seen->cv.notify_all();
}

TEST(ReaderObjects, AutoReadOnTwoReadersReportsToEachItsOwnCallback) {
    Pair a = OpenPair(50), b = OpenPair(51);
    Seen seenA, seenB;
    for (auto [id, seen] : {std::pair{a.id, &seenA}, std::pair{b.id, &seenB}}) {
        ASSERT_EQ(QX_UseReader(id), 0);
        QX_SetOnAutoReadUser(&Collect, seen);
        AutoRead_Run();
    }
    QX_UseReader(0);
    EXPECT_EQ(IsAutoRead(), 0) << "the default reader's auto-read mode is its own";

    for (int i = 0; i < 3; ++i) {
        a.device->Send(Bytes{0x0A, uint8_t(i)});
        b.device->Send(Bytes{0x0B, uint8_t(i)});
        std::this_thread::sleep_for(700ms);  // a serial pass ends after 500 ms of silence
    }
    for (auto [id, seen, prefix] : {std::tuple{a.id, &seenA, "0A"}, std::tuple{b.id, &seenB, "0B"}}) {
        std::unique_lock<std::mutex> g(seen->mu);
        Seen *const s = seen;  // a structured binding is not captured by clang 14
        ASSERT_TRUE(s->cv.wait_for(g, 3s, [s] { return s->texts.size() >= 3; }));
        EXPECT_EQ(seen->texts, (std::vector<std::string>{prefix + std::string("00/0"), prefix + std::string("01/0"),
                                                         prefix + std::string("02/0")}));
        EXPECT_EQ(seen->readers, std::vector<int32_t>(3, id));
        EXPECT_EQ(seen->current, std::vector<int32_t>(3, id));
    }
    EXPECT_EQ(QX_DestroyReader(a.id), 0) << "a reader with auto-read on stops it and goes";
    EXPECT_EQ(QX_DestroyReader(b.id), 0);
}

TEST(ReaderObjects, AReaderAnotherThreadWaitsOnCannotBeDestroyed) {
    Pair p = OpenPair(52);
    p.device->SetScript([](const qxtest::Request &r) {
        return PtyReader::Answer{qxtest::ReplyTo(r, Bytes{0x00, 'V', '1'}), 400};
    });
    std::atomic<int32_t> result{-99};
    char version[256] = {};
    std::thread user([&] {
        QX_UseReader(p.id);
        result = GetVersionNum(0, version);
        QX_UseReader(0);
    });
    ASSERT_TRUE(p.device->WaitForRequests(1));
    EXPECT_EQ(QX_DestroyReader(p.id), -1);
    EXPECT_EQ(LastError(), "reader " + std::to_string(p.id) + " is in use: another thread has it current");
    user.join();
    EXPECT_EQ(result.load(), 0) << "the waiting command completes";
    EXPECT_STREQ(version, "V1");

    EXPECT_EQ(QX_DestroyReader(p.id), 0) << "once no thread has it current";
    EXPECT_EQ(QX_UseReader(p.id), -1);
    EXPECT_EQ(QX_DestroyReader(p.id), -1);
    EXPECT_EQ(QX_DestroyReader(0), -1) << "the default reader stays";
    EXPECT_EQ(QX_CurrentReader(), 0);
}

TEST(ReaderObjects, AThreadMayDestroyTheReaderItHasCurrent) {
    const int32_t id = QX_CreateReader();
    ASSERT_EQ(QX_UseReader(id), 0);
    EXPECT_EQ(QX_CurrentReader(), id);
    EXPECT_EQ(QX_DestroyReader(id), 0);
    EXPECT_EQ(QX_CurrentReader(), 0) << "the thread is back on the default reader";
}

}  // namespace
