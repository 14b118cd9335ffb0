// What every command works with: the parsed options, the link, the output (text or JSON), progress on
// a terminal, and the interrupt flag that Ctrl-C sets.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "hex_text.h"
#include "link.h"

namespace qxctl {

// Exit codes of qxctl (also in its manual page).
enum Exit : int {
    kOk = 0,
    kFailed = 1,    // the reader or the card refused or did not answer
    kUsage = 2,     // bad command line or input file
    kNoLink = 3,    // the link could not be opened
    kMismatch = 4,  // a verification found a difference
    kInterrupted = 130,
};

extern std::atomic<bool> gInterrupted;

class Session {
public:
    std::string portText = "COM1";
    int baud = 115200;
    int address = 0;
    bool json = false;

    // Opens the link of --port, --baud and --address; on failure prints why (kNoLink).
    bool Connect();
    Link &link() { return link_; }
    int32_t Address() const { return link_.Address(); }

    // The result of the command: JSON on stdout with --json, else the text lines given to Say().
    nlohmann::json result = nlohmann::json::object();
    void Say(const std::string &line);
    int Finish(int code);
    // A failure with its message (stderr; also "error" in the JSON result).
    int Fail(int code, const std::string &message);
    // A library call's failure: "what: result N (meaning)"; -1 names the link and the doctor hint.
    int CallFailed(const std::string &what, int32_t result);
    std::string DoctorHint() const;  // "try: qxctl --port PORT doctor"

    void Progress(const std::string &what, int done, int total);
    void EndProgress();

private:
    Link link_;
    std::vector<std::string> lines_;
    bool progressShown_ = false;
};

std::string ResultText(int32_t result);

}  // namespace qxctl
