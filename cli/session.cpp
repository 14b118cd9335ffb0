/*
 * Carries a command from its link text to its exit code. Text lines and the JSON result are held
 * back until Finish prints one of the two, so stdout never mixes them. Failures pass through Fail,
 * which records the message in the result and ends in Finish too. The progress bar goes to stderr
 * and is closed before either writes.
 */
#include "session.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace qxctl {

std::atomic<bool> gInterrupted{false};

// On false, Fail has already printed everything; calling Finish or Fail again would repeat the
// output.
bool Session::Connect() {
    std::string error;
    auto target = ParseLink(portText, &error);
    if (!target) {
        Fail(kUsage, error);
        return false;
    }
    // A baud rate or address given in the link text wins over the session's own.
    if (!target->baudGiven)
        target->baud = baud;
    if (!target->addressGiven)
        target->address = address;
    if (!link_.Open(*target)) {
        const std::string &why = link_.Error();
        // An error that already mentions a qxctl command gets no second hint.
        Fail(kNoLink, why.find("qxctl ") != std::string::npos ? why : why + " (" + DoctorHint() + ")");
        return false;
    }
    return true;
}

void Session::Say(const std::string &line) {
    lines_.push_back(line);
}

int Session::Finish(int code) {
    EndProgress();
    if (json) {
        std::cout << result.dump(2) << "\n";
    } else {
        for (const auto &line : lines_)
            std::cout << line << "\n";
    }
    std::cout.flush();
    return code;
}

int Session::Fail(int code, const std::string &message) {
    // Finish calls this again, harmlessly, since the first call clears the flag.
    EndProgress();
    std::cerr << "qxctl: " << message << "\n";
    result["error"] = message;
    result["exit"] = code;
    return Finish(code);
}

std::string Session::DoctorHint() const {
    return "try: qxctl --port " + portText + " doctor";
}

int Session::CallFailed(const std::string &what, int32_t code) {
    result["result"] = code;
    if (code == -1 && link_.IsOpen())  // the usual cause: the reader on this link did not answer
        return Fail(kFailed, what + ": result -1 (no reply from the reader on " + link_.Target().Describe() + "; " +
                                 DoctorHint() + ")");
    return Fail(kFailed, what + ": " + ResultText(code));
}

void Session::Progress(const std::string &what, int done, int total) {
    if (!isatty(STDERR_FILENO) || total <= 0)
        return;
    // Division rounds down: 5 of 20 fills 7 cells and leaves 23 blank. done must stay within 0 to
    // total, as a negative length cast to size_t becomes huge.
    const int width = 30, filled = done * width / total;
    std::fprintf(stderr, "\r%s [%s%s] %d/%d", what.c_str(), std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(width - filled), ' ').c_str(), done, total);
    progressShown_ = true;
}

void Session::EndProgress() {
    if (progressShown_)
        std::fprintf(stderr, "\n");
    progressShown_ = false;
}

std::string ResultText(int32_t code) {
    static const std::pair<int32_t, const char *> kTexts[] = {
        {-1, "no reply, link not open or bad argument"},
        {1, "input parameter out of range"},
        {2, "reply frame error"},
        {3, "no selected port"},
        {4, "time out reply from reader"},
        {5, "communication sequence error"},
        {6, "reader received unknown command"},
        {7, "checksum error"},
        {8, "reply of unexpected length"},
        {0x11, "no card reply"},
        {0x16, "card reply error"},
        {0x17, "block locked or access refused"},
        {0x18, "the card does not support the command"},
        {0x20, "no authentication possible (wrong key?)"},
        {0x22, "card is not authenticated"},
        {0x23, "not a value block"},
        {0x24, "value operation failed"},
    };
    for (const auto &[value, text] : kTexts) {
        if (value == code)
            return "result " + std::to_string(code) + " (" + text + ")";
    }
    // An unlisted code is shown in decimal plus its first byte in memory, the low byte on a
    // little-endian machine.
    return "result " + std::to_string(code) + " (reader status 0x" + Hex(reinterpret_cast<const uint8_t *>(&code), 1) +
           ")";
}

}  // namespace qxctl
