// The Windows USB provider and UsbTransport against a stand-in for the Win32 calls they make: the device
// interfaces SetupAPI enumerates, the pipe files CreateFile opens, and overlapped transfers that
// complete at once, later, or never.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "transport/usb_transport.h"
#include "transport/win32/usb_calls.h"

namespace {

struct FakeSystem {
    std::map<std::string, std::vector<std::string>> interfaces;  // class identifier (upper case) -> paths
    std::vector<std::string> badDetail;                          // paths whose detail call fails
    std::vector<std::string> pipes;                              // pipe files that exist
    std::vector<std::pair<std::string, DWORD>> opened;           // path, access
    std::vector<std::string> closed;
    // Handles that are open now. Close removes the entry, so using a handle after that, or closing
    // it twice, makes the at() lookups throw and the test fail.
    std::map<HANDLE, std::string> handles;
    std::map<std::string, std::vector<std::vector<uint8_t>>> reports;  // read pipe -> reports
    std::map<std::string, std::vector<uint8_t>> written;
    bool readsPending = false;  // reads with nothing queued stay pending (and time out)
    int cancelled = 0;
    // Raised by 4 before each use, so the first handle is 0x104, and the values stay clear of null
    // and INVALID_HANDLE_VALUE.
    uintptr_t next = 0x100;
    // The class of the latest device list. The detail call isn't told the class, so
    // InterfaceDetail takes it from here.
    std::string listClass;
};

FakeSystem *sys = nullptr;

// Gives the upper-case form with braces that serves as the key of interfaces. That is 38
// characters and the terminator, which fit into 40.
std::string GuidText(const GUID &g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

HDEVINFO WINAPI GetClassDevs(const GUID *guid, PCSTR, HWND, DWORD flags) {
    EXPECT_EQ(flags, static_cast<DWORD>(DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    sys->listClass = GuidText(*guid);
    return reinterpret_cast<HDEVINFO>(0x77);
}

// Returns FALSE past the last entry, which ends the enumeration. A class without readers gets an
// empty list from operator[] and ends at index 0. As with the real call, the caller must have set
// cbSize.
BOOL WINAPI EnumInterfaces(HDEVINFO, PSP_DEVINFO_DATA, const GUID *guid, DWORD index, PSP_DEVICE_INTERFACE_DATA data) {
    const auto &list = sys->interfaces[GuidText(*guid)];
    if (index >= list.size() || data->cbSize != sizeof *data)
        return FALSE;
    // Carries the index over to InterfaceDetail, which receives this same structure and finds the
    // path by it.
    data->Reserved = index;
    return TRUE;
}

// Serves both steps of the usual pattern: a call without a buffer fails but reports the size
// needed, and a second call with a buffer of that size gets the path. A path in badDetail fails
// before the size is reported.
BOOL WINAPI InterfaceDetail(HDEVINFO, PSP_DEVICE_INTERFACE_DATA data, PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail,
                            DWORD size, PDWORD needed, PSP_DEVINFO_DATA) {
    const std::string &path = sys->interfaces[sys->listClass].at(data->Reserved);
    for (const auto &bad : sys->badDetail)
        if (bad == path)
            return FALSE;
    const DWORD want = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
    if (needed != nullptr)
        *needed = want;
    // cbSize must be the size of the fixed structure and not that of the larger buffer allocated
    // for the path.
    if (detail == nullptr || size < want || detail->cbSize != sizeof *detail)
        return FALSE;
    std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    return TRUE;
}

BOOL WINAPI DestroyList(HDEVINFO) {
    return TRUE;
}

HANDLE WINAPI Create(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD how, DWORD flags, HANDLE) {
    EXPECT_EQ(share, static_cast<DWORD>(FILE_SHARE_READ));
    EXPECT_EQ(how, static_cast<DWORD>(OPEN_EXISTING));
    EXPECT_EQ(flags, static_cast<DWORD>(FILE_FLAG_OVERLAPPED));
    // Recorded before the check for existence, so the list also holds attempts that failed, and a
    // test that compares it sees each name that was tried.
    sys->opened.emplace_back(path, access);
    bool exists = false;
    for (const auto &p : sys->pipes)
        exists = exists || p == path;
    if (!exists)
        return INVALID_HANDLE_VALUE;
    const HANDLE h = reinterpret_cast<HANDLE>(sys->next += 4);
    sys->handles[h] = path;
    return h;
}

// Completes at once, so the write path never has to wait. Bytes are appended, so a request sent in
// several pieces would still be compared as a whole.
BOOL WINAPI Write(HANDLE h, LPCVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED) {
    auto &w = sys->written[sys->handles.at(h)];
    w.insert(w.end(), static_cast<const uint8_t *>(bytes), static_cast<const uint8_t *>(bytes) + count);
    *done = count;
    return TRUE;
}

BOOL WINAPI Read(HANDLE h, LPVOID buffer, DWORD capacity, LPDWORD done, LPOVERLAPPED) {
    auto &queue = sys->reports[sys->handles.at(h)];
    // With nothing queued the flag decides: ERROR_IO_PENDING sends the caller into the wait, while
    // another error ends the read immediately.
    if (queue.empty()) {
        SetLastError(sys->readsPending ? ERROR_IO_PENDING : ERROR_GEN_FAILURE);
        return FALSE;
    }
    const auto report = queue.front();
    queue.erase(queue.begin());
    *done = static_cast<DWORD>(std::min<size_t>(report.size(), capacity));
    // One call delivers one report at most. The report has already left the queue, so whatever
    // exceeds the capacity is lost.
    std::memcpy(buffer, report.data(), *done);
    return TRUE;
}

// Only a pending read gets this far, and here it never completes. The timeout is reported without
// any real delay.
DWORD WINAPI Wait(HANDLE, DWORD) {
    return WAIT_TIMEOUT;
}

// After a cancel the caller has to wait for the transfer to end before it may release the
// OVERLAPPED and the buffer, because the system can still write to them until then. Hence wait
// must be TRUE.
BOOL WINAPI Result(HANDLE, LPOVERLAPPED, LPDWORD done, BOOL wait) {
    EXPECT_TRUE(wait) << "only a cancelled transfer is asked for its result";
    *done = 0;
    return FALSE;
}

BOOL WINAPI Cancel(HANDLE) {
    ++sys->cancelled;
    return TRUE;
}

BOOL WINAPI Close(HANDLE h) {
    sys->closed.push_back(sys->handles.at(h));
    sys->handles.erase(h);
    return TRUE;
}

// Filled by position in the order UsbCalls declares, where Result comes before Wait.
const qx::win32::UsbCalls kFake{&GetClassDevs, &EnumInterfaces, &InterfaceDetail, &DestroyList, &Create, &Write, &Read,
                                &Result,       &Wait,           &Cancel,          &Close};

// Written in upper case because they are compared with GuidText and used as keys of interfaces.
const std::string kClass0 = "{77F49320-16EF-11D2-AD51-006097B514DD}";
const std::string kClass1 = "{5354FA28-6D14-4E35-A1F5-75BB54E6030F}";
const std::string kClass2 = "{CD376C5B-1576-408E-A592-03F7B8552681}";
// The vid and pid in the path decide the pipe names in class 2: 04d8 writes to PIPE00 and reads
// from PIPE01, while 0471 writes to PIPE03 and reads from PIPE02.
const std::string kPath04d8 = "\\\\?\\usb#vid_04d8&pid_000c#r0#" + kClass2;
const std::string kPath0471 = "\\\\?\\usb#vid_0471&pid_0666#r1#" + kClass2;

// The callback receives nothing but an index, so the results are gathered outside the fixture, and
// SetUp has to empty them.
std::vector<int> found;
void Found(int32_t index) {
    found.push_back(index);
}

class UsbSetupApi : public ::testing::Test {
protected:
    void SetUp() override {
        sys = &fake;
        previous = qx::win32::UseUsbCalls(&kFake);
        found.clear();
        usb.SetReaderFound(&Found);
    }
    void TearDown() override {
        usb.CloseAll();
        qx::win32::UseUsbCalls(previous);
        sys = nullptr;
    }
    FakeSystem fake;
    const qx::win32::UsbCalls *previous = nullptr;
    UsbTransport usb;
};

TEST_F(UsbSetupApi, ClassIdentifiersParseInEitherCase) {
    GUID g{};
    ASSERT_TRUE(qx::win32::ParseGuid("{cd376c5b-1576-408e-a592-03f7b8552681}", &g));
    EXPECT_EQ(GuidText(g), kClass2);
    // Missing braces, a last group one digit short, a plus sign for a dash, and a G among the
    // digits.
    for (const char *bad : {"CD376C5B-1576-408E-A592-03F7B8552681", "{CD376C5B-1576-408E-A592-03F7B855268}",
                            "{CD376C5B+1576-408E-A592-03F7B8552681}", "{CD376C5B-1576-408E-A592-03F7B855268G}"})
        EXPECT_FALSE(qx::win32::ParseGuid(bad, &g)) << bad;
}

TEST_F(UsbSetupApi, SearchKeepsTheFirstClassWithReadersAndOpensTheirPipes) {
    // Class 1 has a reader too, but class 2 is asked first and kept.
    fake.interfaces[kClass1] = {"\\\\?\\usb#vid_04d8&pid_000c#c1#" + kClass1};
    fake.interfaces[kClass2] = {kPath04d8, kPath0471, "\\\\?\\usb#vid_1234&pid_0001#x#" + kClass2};
    fake.pipes = {kPath04d8 + "\\PIPE00", kPath04d8 + "\\PIPE01", kPath0471 + "\\PIPE03", kPath0471 + "\\PIPE02"};

    EXPECT_EQ(usb.Search(), 3);  // the reader of neither identity is counted but gets no pipes
    EXPECT_EQ(usb.ClassInUse(), 2);
    // Only readers with both pipes open are announced, in the order of their indexes; index 2 is
    // counted by Search but missing here.
    EXPECT_EQ(found, (std::vector<int>{0, 1}));
    const std::vector<std::pair<std::string, DWORD>> opened{
        {kPath04d8 + "\\PIPE00", GENERIC_WRITE},
        {kPath04d8 + "\\PIPE01", GENERIC_READ},
        {kPath0471 + "\\PIPE03", GENERIC_WRITE},
        {kPath0471 + "\\PIPE02", GENERIC_READ},
    };
    EXPECT_EQ(fake.opened, opened);
    EXPECT_FALSE(usb.HasWritePipe(2));

    // Selecting a reader closes the pipes of the other one and leaves its own open.
    usb.Select(1);
    EXPECT_FALSE(usb.HasWritePipe(0));
    EXPECT_TRUE(usb.HasReadPipe(1));
    EXPECT_EQ(fake.closed, (std::vector<std::string>{kPath04d8 + "\\PIPE00", kPath04d8 + "\\PIPE01"}));
}

TEST_F(UsbSetupApi, ClassesAreTriedTwoOneZeroAndTheirPipeNamesFollowTheClass) {
    const std::string one = "\\\\?\\usb#vid_04d8&pid_000c#c1#" + kClass1;
    const std::string zero = "\\\\?\\usb#vid_0471&pid_0666#c0#" + kClass0;
    fake.interfaces[kClass1] = {one};
    fake.interfaces[kClass0] = {zero};
    fake.pipes = {one + "\\MCHP_EP1", zero + "\\PIPE03", zero + "\\PIPE02"};
    // Class 1 already has a reader, so the search stops there: the reader of class 0 is neither
    // counted nor opened, although its pipes exist.
    EXPECT_EQ(usb.Search(), 1);
    EXPECT_EQ(usb.ClassInUse(), 1);
    // The one pipe name, opened once for writing and once for reading.
    EXPECT_EQ(fake.opened, (std::vector<std::pair<std::string, DWORD>>{{one + "\\MCHP_EP1", GENERIC_WRITE},
                                                                       {one + "\\MCHP_EP1", GENERIC_READ}}));
    // With class 1 empty, the second search goes on to class 0, where the 0471 reader opens its
    // write pipe PIPE03 first.
    fake.interfaces.erase(kClass1);
    fake.opened.clear();
    EXPECT_EQ(usb.Search(), 1);
    EXPECT_EQ(usb.ClassInUse(), 0);
    EXPECT_EQ(fake.opened.front().first, zero + "\\PIPE03");
}

TEST_F(UsbSetupApi, AReaderWithoutItsPathOrReadPipeKeepsItsIndexButIsNotAnnounced) {
    const std::string third = "\\\\?\\usb#vid_04d8&pid_000c#r2#" + kClass2;
    fake.interfaces[kClass2] = {kPath04d8, kPath0471, third};
    // Reader 0 gets no path, reader 1 has only its write pipe, and reader 2 is complete. All three
    // are counted, so the last keeps index 2.
    fake.badDetail = {kPath04d8};
    fake.pipes = {kPath0471 + "\\PIPE03", third + "\\PIPE00", third + "\\PIPE01"};  // reader 1 lacks PIPE02
    EXPECT_EQ(usb.Search(), 3);
    EXPECT_EQ(found, (std::vector<int>{2}));
    EXPECT_FALSE(usb.HasWritePipe(1));
    // The write pipe of reader 1 was opened before its read pipe turned out to be missing, so it
    // has to be closed again and not left half open.
    EXPECT_EQ(fake.closed, (std::vector<std::string>{kPath0471 + "\\PIPE03"}));
    fake.interfaces.clear();  // no reader of any class: 0, and class 0 stays in use
    EXPECT_EQ(usb.Search(), 0);
    EXPECT_EQ(usb.ClassInUse(), 0);
}

TEST_F(UsbSetupApi, ARequestGoesOutWholeAndALongReplyIsReadInReports) {
    fake.interfaces[kClass2] = {kPath04d8};
    fake.pipes = {kPath04d8 + "\\PIPE00", kPath04d8 + "\\PIPE01"};
    ASSERT_EQ(usb.Search(), 1);
    usb.Select(0);
    const uint8_t request[] = {0x02, 0x80, 0x00, 0x0A, 0x01, 0x00, 0x8A, 0x03};
    uint32_t written = 0;
    ASSERT_TRUE(usb.WriteReport(request, sizeof request, &written));
    // The eight bytes are sent as they are, without being filled up to a full report.
    EXPECT_EQ(written, sizeof request);
    EXPECT_EQ(fake.written[kPath04d8 + "\\PIPE00"], std::vector<uint8_t>(request, request + sizeof request));

    // L = 59: two reports; the second lands at 64.
    std::vector<uint8_t> frame(65, 0x11);
    frame[0] = 0x02;
    // The whole frame is six bytes longer than this length: 59 + 6 = 65, one byte more than a
    // report of 64, so the reply can't be complete after the first read.
    frame[3] = 59;
    fake.reports[kPath04d8 + "\\PIPE01"] = {std::vector<uint8_t>(frame.begin(), frame.begin() + 64),
                                            std::vector<uint8_t>(frame.begin() + 64, frame.end())};
    uint8_t reply[1024] = {};
    uint16_t count = 0;
    ASSERT_TRUE(usb.ReadReply(reply, sizeof reply, &count));
    // The count covers both reports, 64 + 1, and not just the last one.
    EXPECT_EQ(count, 65);
    EXPECT_EQ(std::vector<uint8_t>(reply, reply + 65), frame);
}

TEST_F(UsbSetupApi, AReadThatNeverCompletesIsCancelledAndFails) {
    fake.interfaces[kClass2] = {kPath04d8};
    fake.pipes = {kPath04d8 + "\\PIPE00", kPath04d8 + "\\PIPE01"};
    ASSERT_EQ(usb.Search(), 1);
    usb.Select(0);
    // Switched on with an empty queue, so the read stays pending until the wait reports its
    // timeout.
    fake.readsPending = true;
    uint8_t reply[64];
    // Starts at a nonzero value to prove that a failed read sets the count to 0.
    uint16_t count = 7;
    EXPECT_FALSE(usb.ReadReply(reply, sizeof reply, &count, 10));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(fake.cancelled, 1);
}

}  // namespace
