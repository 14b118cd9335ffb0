// Unloading the library while its auto-read worker runs: the unload waits for the worker, which ends
// cleanly, and nothing of the library runs afterwards.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "qxapi.h"
#include "support/pty_reader.h"
#include "support/threads.h"

using namespace std::chrono_literals;
using qxtest::ThreadCount;

namespace {

std::atomic<int> g_reports{0};

void QXAPI_CALL OnText(const char *) {
    ++g_reports;
}

template <typename F>
F Symbol(void *handle, const char *name) {
    void *p = ::dlsym(handle, name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<F>(p);
}

TEST(AutoReadUnload, UnloadWhileTheWorkerRunsJoinsIt) {
    // This program is linked against the library already; a private copy is loaded on its own and can
    // really be unloaded.
    namespace fs = std::filesystem;
    const fs::path copy = fs::temp_directory_path() / ("qxapi_unload_" + std::to_string(::getpid()) + ".so");
    fs::copy_file(QXAPI_SO_PATH, copy, fs::copy_options::overwrite_existing);

    qxtest::PtyReader reader{3};
    const int baseline = ThreadCount();
    void *lib = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();

    auto setType = Symbol<int32_t(QXAPI_CALL *)(uint8_t)>(lib, "QX_SetCommunicationType");
    auto openComm = Symbol<int32_t(QXAPI_CALL *)(const char *, int32_t)>(lib, "OpenComm");
    auto setOnAutoRead = Symbol<int32_t(QXAPI_CALL *)(OnAutoRead)>(lib, "SetOnAutoRead");
    auto run = Symbol<int32_t (*)(void)>(lib, "AutoRead_Run");
    auto isAutoRead = Symbol<int32_t (*)(void)>(lib, "IsAutoRead");
    ASSERT_FALSE(::testing::Test::HasFailure());

    setType(0);
    ASSERT_EQ(openComm("COM3", 115200), 0);
    setOnAutoRead(OnText);
    run();
    ASSERT_EQ(isAutoRead(), 1);
    reader.Send(qxtest::Hex("02 0A FF"));
    for (int i = 0; i < 300 && g_reports.load() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(g_reports.load(), 1) << "the worker never reported";

    // The worker is inside its next receive now; the unload must wait for it.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ThreadCount(), baseline + 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(::dlclose(lib), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(::dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
    EXPECT_EQ(ThreadCount(), baseline);

    // Nothing of the library listens any more.
    reader.Send(qxtest::Hex("03"));
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(g_reports.load(), 1);
    fs::remove(copy);
}

}  // namespace
