// ports, doctor, info, raw, watch: finding a reader, diagnosing its link, and talking to it directly.
#include <qxapi.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <queue>
#include <sstream>
#include <thread>

#include "commands.h"
#include "posix_names.h"
#include "session.h"

namespace qxctl {

namespace {

using nlohmann::json;

// Lists serial devices in two passes, first by the names COM1 to COM12, then the USB serial
// devices in /dev that the first pass did not cover, and finally counts the USB readers.
int Ports(Session &s) {
    json serial = json::array();
    for (int n = 1; n <= 12; ++n) {
        const std::string name = "COM" + std::to_string(n), device = SerialDevice(name);
        const std::string problem = SerialDeviceProblem(device);
        // A name with no device behind it is skipped. A device with another problem, such as
        // missing access rights, stays in the list with the reason.
        if (problem == "no such device")
            continue;
        const std::string holders = DeviceHolders(device);
        serial.push_back({{"name", name}, {"device", device}, {"problem", problem}, {"held_by", holders}});
        std::string line = name;
        line.append("  ").append(device);
        if (!problem.empty())
            line.append("  (").append(problem).append(")");
        if (!holders.empty())
            line.append("  busy: ").append(holders);
        s.Say(line);
    }
    std::error_code ec;
    // With the error code passed in, a /dev that cannot be opened gives an empty loop instead of
    // an exception, and the USB count still follows.
    for (const auto &entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string path = entry.path().string();
        const std::string file = entry.path().filename().string();
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        if (file.rfind("ttyUSB", 0) != 0 && file.rfind("ttyACM", 0) != 0)
            continue;
        // Compares the path with the devices listed so far, so that one already shown under its
        // COMn name does not appear twice.
        bool named = false;
        for (const auto &p : serial)
            named = named || p["device"] == path;
        if (named)
            continue;
        const std::string holders = DeviceHolders(path);
        serial.push_back(
            {{"name", path}, {"device", path}, {"problem", SerialDeviceProblem(path)}, {"held_by", holders}});
        std::string line = path;
        line.append("  (no COMn name: set QXAPI_COMn=")
            .append(path)
            .append(", or use --port ")
            .append(path)
            .append(")");
        if (!holders.empty())
            line.append("  busy: ").append(holders);
        s.Say(line);
    }
    // The communication type is switched for the USB search alone and set back to 0 afterwards.
    // The search also opens ports, hence the close right after it.
    QX_SetCommunicationType(1);
    const int usb = SearchAndOpenUSBPorts();
    CloseUSBPorts();
    QX_SetCommunicationType(0);
    // The indexes start at 0: two readers give "usb:0 ... usb:1". With none, the hint is left out,
    // as there is no valid index.
    s.Say("USB readers: " + std::to_string(usb) +
          (usb ? "  (--port usb:0 ... usb:" + std::to_string(usb - 1) + ")" : ""));
    s.result = {{"serial", serial}, {"usb_readers", usb}};
    return s.Finish(kOk);
}

// One step of the diagnosis. A single step with ok false makes Doctor exit with kFailed; an empty
// fix means that there is no advice to print.
struct Finding {
    std::string step;
    bool ok;
    std::string detail, fix;
};

// Needs an open link. Any nonzero result counts as no answer, and version is then left untouched.
bool ReaderAnswers(int32_t address, std::string *version) {
    char text[256] = {};
    if (GetVersionNum(address, text) != 0)
        return false;
    *version = text;
    return true;
}

// Checks run from the device file up to the reader's answer. A missing device, missing rights or a
// failed open ends the run, because the later steps would fail for the same reason.
void DoctorSerial(Session &s, const LinkTarget &target, std::vector<Finding> *out) {
    const std::string problem = SerialDeviceProblem(target.device);
    if (problem == "no such device") {
        out->push_back({"device", false, target.device + " does not exist",
                        "plug the reader in; for a USB-serial adapter set QXAPI_COM1=/dev/ttyUSB0 (see qxctl ports)"});
        return;
    }
    out->push_back({"device", true, target.device + " exists", ""});
    if (problem == "permission denied") {
        out->push_back({"permissions", false, "no read/write access to " + target.device,
                        "add yourself to the dialout group: sudo adduser $USER dialout (then log in again)"});
        return;
    }
    // Another kind of problem is recorded as a failed step, but the check goes on, since trying to
    // open the port tells more.
    out->push_back({"permissions", problem.empty(), problem.empty() ? "read and write allowed" : problem, ""});
    if (!s.link().Open(target)) {  // the library opens ports exclusively: another holder makes it fail
        const std::string holders = DeviceHolders(target.device);
        // A known holder explains the failed open, and the advice is to close it. Without a holder
        // this step passes, and the library's own error is reported as a separate "open" step.
        out->push_back({"port free", holders.empty(),
                        holders.empty() ? "no other program holds it" : "held by " + holders,
                        holders.empty() ? "" : "close that program (a terminal program, another qxctl)"});
        if (holders.empty())
            out->push_back({"open", false, s.link().Error(), "check that the device is a serial port"});
        return;
    }
    // This open only proved that the port is free. It has to be closed again because the loop
    // below opens the port anew for each rate.
    s.link().Close();
    out->push_back({"port free", true, "it opens", ""});
    std::vector<int> rates{target.baud};  // the rate asked for first, then the usual ones, each once
    // With 57600 asked for, the order is 57600, 115200, 38400, 19200, 9600.
    for (int baud : {115200, 57600, 38400, 19200, 9600})
        if (baud != target.baud)
            rates.push_back(baud);
    for (int baud : rates) {
        // The rate changes in a copy, so target.baud remains the rate asked for, which the
        // comparisons below rely on.
        LinkTarget trial = target;
        trial.baud = baud;
        if (!s.link().Open(trial)) {
            out->push_back({"open", false, s.link().Error(), "check the port's settings"});
            return;
        }
        std::string version;
        const bool answers = ReaderAnswers(target.address, &version);
        s.link().Close();
        if (answers) {
            out->push_back({"reader answers", true,
                            version + " at " + std::to_string(baud) + " baud" +
                                (baud != target.baud ? " (not at " + std::to_string(target.baud) + ")" : ""),
                            baud != target.baud ? "use --baud " + std::to_string(baud) : ""});
            return;
        }
        // Silence at the requested rate is a finding of its own. If the reader then answers at
        // another rate, this failed step stays in the list, so Doctor still exits with kFailed and
        // the advice names the right --baud.
        if (baud == target.baud)
            out->push_back({"reader answers", false, "no answer at " + std::to_string(baud) + " baud", ""});
    }
    out->push_back({"other baud rates", false, "no answer at 9600-115200 baud either",
                    "check the cable and the reader's power; is --address " + std::to_string(target.address) +
                        " the reader's address (0 reaches any reader)?"});
}

// A missing udev rule does not end the check; the open that follows shows whether the reader can
// be reached all the same.
void DoctorUsb(Session &s, const LinkTarget &target, std::vector<Finding> *out) {
    bool rule = false;
    for (const char *dir : {"/etc/udev/rules.d", "/lib/udev/rules.d", "/usr/lib/udev/rules.d"})
        rule = rule || std::filesystem::exists(std::string(dir) + "/70-qxapi-readers.rules");
    // Root needs no rule for access, so the step passes with effective user ID 0 even when the
    // detail says that the rule is not installed.
    out->push_back(
        {"udev rule", rule || geteuid() == 0,
         rule ? "70-qxapi-readers.rules installed" : "70-qxapi-readers.rules not installed",
         rule
             ? ""
             : "sudo install -m 644 packaging/udev/70-qxapi-readers.rules /etc/udev/rules.d/ && sudo udevadm trigger"});
    if (!s.link().Open(target)) {
        out->push_back(
            {"reader found", false, s.link().Error(), "plug the reader in; check lsusb for 0471:0666 or 04d8:000c"});
        return;
    }
    out->push_back({"reader found", true, target.Describe(), ""});
    std::string version;
    const bool answers = ReaderAnswers(target.address, &version);
    s.link().Close();
    out->push_back({"reader answers", answers, answers ? version : "no answer", answers ? "" : "replug the reader"});
}

// Opening a UDP link says nothing about the reader, as no reply is involved. Only the version
// request shows whether something answers at that address.
void DoctorUdp(Session &s, const LinkTarget &target, std::vector<Finding> *out) {
    if (!s.link().Open(target)) {
        out->push_back({"link", false, s.link().Error(), "choose another local port: udp:HOST:PORT:LOCAL"});
        return;
    }
    out->push_back({"link", true, "local port bound, reader address " + target.host, ""});
    std::string version;
    const bool answers = ReaderAnswers(target.address, &version);
    s.link().Close();
    out->push_back({"reader answers", answers,
                    answers ? version : "no answer from " + target.host + ":" + std::to_string(target.remotePort),
                    answers ? "" : "check the reader's address and port, and that a firewall lets UDP through"});
}

// Parses the port text itself instead of calling Connect, so that a link that fails to open
// becomes a list of findings rather than one error.
int Doctor(Session &s) {
    std::string error;
    auto target = ParseLink(s.portText, &error);
    if (!target)
        return s.Fail(kUsage, error);
    // A baud rate or address written in the port text wins over the session's general settings.
    if (!target->baudGiven)
        target->baud = s.baud;
    if (!target->addressGiven)
        target->address = s.address;
    std::vector<Finding> findings;
    if (target->kind == LinkTarget::Kind::Serial)
        DoctorSerial(s, *target, &findings);
    else if (target->kind == LinkTarget::Kind::Usb)
        DoctorUsb(s, *target, &findings);
    else
        DoctorUdp(s, *target, &findings);
    json list = json::array();
    // Starts true and turns false with the first failed step; the later findings are still listed.
    bool allOk = true;
    for (const auto &f : findings) {
        allOk = allOk && f.ok;
        list.push_back({{"step", f.step}, {"ok", f.ok}, {"detail", f.detail}, {"fix", f.fix}});
        s.Say(std::string(f.ok ? "ok    " : "FAIL  ") + f.step + ": " + f.detail +
              (f.fix.empty() ? "" : "\n      fix: " + f.fix));
    }
    s.result = {{"port", s.portText}, {"findings", list}, {"ok", allOk}};
    return s.Finish(allOk ? kOk : kFailed);
}

// Both requests must succeed before anything is printed, so the output is never half filled. The
// address shown is the one GetSerialNum returned, not the one the request was sent to.
int Info(Session &s) {
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    char api[64] = {}, version[256] = {};
    GetVersionAPI(api);
    int32_t address = 0;
    uint8_t serial[254] = {};
    int32_t result = GetVersionNum(s.Address(), version);
    if (result != 0)
        return s.CallFailed("GetVersionNum", result);
    if ((result = GetSerialNum(s.Address(), &address, serial)) != 0)
        return s.CallFailed("GetSerialNum", result);
    s.result = {{"firmware", version},
                {"serial", Hex(serial, 8)},
                {"address", address},
                {"api", api},
                {"link", s.link().Target().Describe()}};
    s.Say("firmware  " + std::string(version));
    s.Say("serial    " + Hex(serial, 8));
    s.Say("address   " + std::to_string(address));
    s.Say("library   " + std::string(api));
    s.Say("link      " + s.link().Target().Describe());
    return s.Finish(kOk);
}

// Sends one command and prints the reply. Both hex arguments are checked before the link is
// opened, so a typing error never reaches the reader.
int Raw(Session &s, const std::string &codeText, const std::string &payloadText, bool noWait) {
    std::vector<uint8_t> code, payload;
    if (!ParseHex(codeText, &code) || code.size() != 1)
        return s.Fail(kUsage, "the command code is one byte in hex, e.g. 0A");
    // The limit comes from the buffer in use below: 3 leading bytes and 253 of payload fill its
    // 256 bytes exactly.
    if (!ParseHex(payloadText, &payload) || payload.size() > 253)
        return s.Fail(kUsage, "the payload is hex, at most 253 bytes");
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    uint8_t block[256] = {code[0], 0, 0};
    std::copy(payload.begin(), payload.end(), block + 3);
    // Goes in as the payload size plus one, so 1 for an empty payload, and is read afterwards as
    // the size of the reply, which overwrites block from index 0.
    int32_t length = int32_t(payload.size()) + 1;
    const int32_t result = GenericCMD(s.Address(), noWait ? 0 : 1, block, &length);
    if (result != 0)
        return s.CallFailed("command " + Hex(code), result);
    // A negative length is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    const std::string reply = noWait ? "" : Hex(block, size_t(std::max(length, 0)));
    s.result = {{"command", Hex(code)}, {"payload", Hex(payload)}, {"reply", reply}};
    if (!reply.empty())
        s.result["status"] = block[0];
    s.Say(reply);
    // The first reply byte is taken as the status: a reply of 00 0A exits with kOk, one starting
    // with 01 with kFailed. With --no-wait or an empty reply there is no status to judge, so the
    // exit code is kOk.
    return s.Finish(!noWait && length > 0 && block[0] != 0 ? kFailed : kOk);
}

// Auto-read reports reach a queue from the library's thread; the main thread prints them.
std::mutex gReportLock;
// Filled by OnReport and emptied by PrintReports; both hold gReportLock while they touch it.
std::queue<json> gReports;

// Runs on the library's thread, so it only stamps the report and queues it. The strings are copied
// into the JSON object, and a null source becomes an empty string, which PrintReports takes as "no
// source".
void QXAPI_CALL OnReport(const char *text, int32_t linkType, const char *source) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // The reentrant form fills the local tm; localtime would share one static buffer between
    // threads.
    localtime_r(&t, &tm);
    std::ostringstream stamp;
    // Milliseconds are padded to three digits, so 7 ms is written as .007 and not as .7, which
    // would read as 700 ms.
    stamp << std::put_time(&tm, "%Y-%m-%dT%H:%M:%S") << '.' << std::setw(3) << std::setfill('0')
          << duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::lock_guard lock(gReportLock);
    gReports.push({{"time", stamp.str()}, {"data", text}, {"link", linkType}, {"source", source ? source : ""}});
}

constexpr uint8_t kReaderEnable = 0x10;   // settings byte 3 and the Wiegand status byte
constexpr uint8_t kUartOutEnable = 0x02;  // settings byte 5

// Puts the reader into auto-read mode: "Reader Enable" (and serial output) in its output settings,
// then the Wiegand status with the reader enabled. original receives the settings as they were, so
// that EndAutoReadMode can put them back; changed tells whether they had to change.
int32_t StartAutoReadMode(int32_t address, std::array<uint8_t, 11> *original, bool *changed) {
    uint8_t held[254] = {};  // bytes 0-3, 55 AA, bytes 4-10
    if (const int32_t result = GetWiegandMode(address, held); result != 0)
        return result;
    // Drops the two marker bytes at held[4] and held[5]: held[0..3] become settings 0-3 and
    // held[6..12] become settings 4-10, 11 bytes in all. The indexes 3 and 5 used below count in
    // this packed form.
    std::copy(held, held + 4, original->begin());
    std::copy(held + 6, held + 13, original->begin() + 4);
    std::array<uint8_t, 11> wanted = *original;
    wanted[3] |= kReaderEnable;
    wanted[5] |= kUartOutEnable;
    *changed = wanted != *original;
    // Settings that already have both bits are not written again, and changed then tells
    // EndAutoReadMode that there is nothing to restore.
    if (*changed) {
        if (const int32_t result = WiegandMode(address, wanted.data()); result != 0)
            return result;
    }
    // The status carries over the two low bits of settings byte 3: a byte of 0x01 becomes 0x11 in
    // wanted, and 0x11 is sent here too.
    return SetWiegandStatus(address, uint8_t(kReaderEnable | (wanted[3] & 0x03)));
}

// Undoes StartAutoReadMode in reverse order, first the status and then the settings if they were
// changed. Results are not checked, so the second call is made even when the first fails.
void EndAutoReadMode(int32_t address, const std::array<uint8_t, 11> &original, bool changed) {
    SetWiegandStatus(address, 0);
    if (changed)
        WiegandMode(address, original.data());
}

// Empties the queue under the lock, so OnReport waits while reports are being printed. The count
// grows with each report removed.
void PrintReports(const Session &s, int *count) {
    std::lock_guard lock(gReportLock);
    for (; !gReports.empty(); gReports.pop(), ++*count) {
        const json &r = gReports.front();
        // With --json each report is one object on its own line. std::endl flushes each time, so a
        // program reading from a pipe sees a report at once.
        std::cout << (s.json ? r.dump()
                             : r["time"].get<std::string>() + "  " + r["data"].get<std::string>() +
                                   (!r["source"].get<std::string>().empty() ? "  from " + r["source"].get<std::string>()
                                                                            : ""))
                  << std::endl;
    }
}

// Turns auto-read mode on, polls the report queue until time is up or Ctrl-C is pressed, and then
// puts the reader's settings back. The reports themselves go to standard output.
int Watch(Session &s, double seconds) {
    if (!s.Connect())
        return s.result.value("exit", int(kNoLink));
    std::array<uint8_t, 11> settings{};
    bool changed = false;
    // The reader sends its reports to the host of the most recent request (on UDP, this one).
    if (const int32_t result = StartAutoReadMode(s.Address(), &settings, &changed); result != 0)
        return s.CallFailed("turning auto-read mode on", result);
    // The callback is registered before the reading starts, so that the first report already has
    // somewhere to go.
    SetOnAutoReadEx(OnReport);
    AutoRead_Run();
    // Notices go to standard error, which keeps standard output to the reports alone.
    std::cerr << "qxctl: auto-read mode on; reports follow" << (seconds > 0 ? "" : " until Ctrl-C") << "\n";
    // Matters only when seconds is above 0; otherwise the loop ignores it. The steady clock keeps
    // the duration right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int count = 0;
    // The flag is looked at once per 20 ms pass, so Ctrl-C leaves the loop normally and the
    // clean-up below still runs.
    while (!gInterrupted && (seconds <= 0 || std::chrono::steady_clock::now() < end)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PrintReports(s, &count);
    }
    AutoRead_Stop();
    SetOnAutoReadEx(nullptr);
    // A last pass for reports that arrived after the loop's final one; it comes after the stop and
    // the removal of the callback.
    PrintReports(s, &count);
    EndAutoReadMode(s.Address(), settings, changed);
    std::cerr << "qxctl: " << count << " reports; auto-read mode off\n";
    return gInterrupted ? kInterrupted : kOk;
}

}  // namespace

void AddReaderCommands(CLI::App &app, Session &s, int &exitCode) {
    app.add_subcommand("ports", "serial ports with their COMn names, and USB readers")->callback([&] {
        exitCode = Ports(s);
    });
    app.add_subcommand("doctor", "why the reader on --port cannot be reached, step by step")->callback([&] {
        exitCode = Doctor(s);
    });
    app.add_subcommand("info", "firmware version, serial number, address, library version")->callback([&] {
        exitCode = Info(s);
    });
    // Static because the callbacks use these variables during parsing, when this function has
    // already returned.
    static std::string code, payload;
    static bool noWait = false;
    auto *raw = app.add_subcommand("raw", "send a command code and payload; print the reply's data in hex");
    raw->add_option("code", code, "command code, one byte in hex")->required();
    raw->add_option("payload", payload, "payload in hex");
    raw->add_flag("--no-wait", noWait, "send only");
    raw->callback([&] { exitCode = Raw(s, code, payload, noWait); });
    // The default of 0 makes Watch run until it is interrupted.
    static double seconds = 0;
    auto *watch = app.add_subcommand(
        "watch", "turn auto-read mode on, print its reports with timestamps until Ctrl-C, turn it off");
    watch->add_option("--seconds", seconds, "stop after this long (0: until interrupted)");
    watch->callback([&] { exitCode = Watch(s, seconds); });
}

}  // namespace qxctl
