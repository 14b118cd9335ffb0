// A scripted reader on a pseudo-terminal: the library opens the slave side as a serial port (through
// QXAPI_COM<n>), the test answers each request frame from the master side.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/frames.h"

namespace qxtest {

class PtyReader {
public:
    // What to send back for one request: bytes (possibly none), after an optional delay.
    struct Answer {
        Bytes bytes;
        int delayMs = 0;
    };
    using Script = std::function<Answer(const Request &)>;

    // Creates the pty and points QXAPI_COM<port> at its slave side.
    explicit PtyReader(int port = 1);
    ~PtyReader();
    PtyReader(const PtyReader &) = delete;
    PtyReader &operator=(const PtyReader &) = delete;

    const std::string &SlavePath() const { return slave_; }
    int Port() const { return port_; }

    // The default script answers every request with status 00 and no result.
    void SetScript(Script script);
    // Answers with these data fields, one per request, in turn (then status 00).
    void ReplyWith(std::vector<Bytes> dataFields);
    // Writes bytes to the library at once (unsolicited, e.g. auto-read reports).
    void Send(const Bytes &bytes);

    std::vector<Request> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();
    // Waits until at least n requests arrived or timeoutMs passed.
    bool WaitForRequests(size_t n, int timeoutMs = 2000) const;
    // Bytes received that did not form a request frame.
    Bytes Garbage() const;

private:
    void Loop();
    // Waits up to 20 ms for bytes from the host; the number read, 0 when none came.
    long ReadSome(uint8_t *buffer, size_t capacity);

    int port_;
    int master_ = -1;
    int slaveKeep_ = -1;
    std::string slave_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    Script script_;
    std::vector<Request> requests_;
    Bytes garbage_;
};

}  // namespace qxtest
