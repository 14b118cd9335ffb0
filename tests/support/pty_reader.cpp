// The scripted reader: its script, the requests it saw, and the loop that cuts them from the line.
#include "support/pty_reader.h"

#include <chrono>

namespace qxtest {

// Takes effect with the next request that Loop picks up; one already being answered keeps the
// script it copied.
void PtyReader::SetScript(Script script) {
    std::lock_guard<std::mutex> g(mu_);
    script_ = std::move(script);
}

void PtyReader::ReplyWith(std::vector<Bytes> dataFields) {
    // Queue and position are shared because Loop copies the script for every request. All copies
    // must advance the same position, or the answers would not move on.
    auto queue = std::make_shared<std::vector<Bytes>>(std::move(dataFields));
    auto next = std::make_shared<size_t>(0);
    SetScript([queue, next](const Request &r) {
        Bytes data = *next < queue->size() ? (*queue)[(*next)++] : Bytes{0x00};
        return Answer{ReplyTo(r, data), 0};
    });
}

std::vector<Request> PtyReader::Requests() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_;
}

size_t PtyReader::RequestCount() const {
    std::lock_guard<std::mutex> g(mu_);
    return requests_.size();
}

void PtyReader::ClearRequests() {
    std::lock_guard<std::mutex> g(mu_);
    requests_.clear();
    garbage_.clear();
}

bool PtyReader::WaitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> g(mu_);
    // Returns at once if enough requests are already there, and false after the timeout.
    // ClearRequests starts the count again from zero.
    return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

Bytes PtyReader::Garbage() const {
    std::lock_guard<std::mutex> g(mu_);
    return garbage_;
}

void PtyReader::Loop() {
    // Keeps an incomplete frame between reads, since a read may end anywhere in a frame.
    Bytes pending;
    while (!stop_) {
        uint8_t buf[1024];
        const long n = ReadSome(buf, sizeof buf);
        if (n <= 0)
            continue;
        pending.insert(pending.end(), buf, buf + n);
        // Take every complete frame at the front; bytes before an STX are garbage.
        for (;;) {
            size_t start = 0;
            while (start < pending.size() && pending[start] != 0x02)
                ++start;
            if (start > 0) {
                std::lock_guard<std::mutex> g(mu_);
                garbage_.insert(garbage_.end(), pending.begin(), pending.begin() + static_cast<long>(start));
                pending.erase(pending.begin(), pending.begin() + static_cast<long>(start));
            }
            // The length byte sits at index 4, so the frame size is unknown before five bytes are
            // there.
            if (pending.size() < 5)
                break;
            // The same rule as in ParseRequest: length byte 1 gives 8 bytes in total, 0 gives 263.
            const size_t total = (pending[4] == 0 ? 255 : pending[4] - 1u) + 8;
            if (pending.size() < total)
                break;
            Bytes frame(pending.begin(), pending.begin() + static_cast<long>(total));
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(total));
            Request req;
            // The frame has the right size here, so a wrong check byte or end byte is what sends
            // it to the garbage.
            if (!ParseRequest(frame, req)) {
                std::lock_guard<std::mutex> g(mu_);
                garbage_.insert(garbage_.end(), frame.begin(), frame.end());
                continue;
            }
            Script script;
            {
                std::lock_guard<std::mutex> g(mu_);
                requests_.push_back(req);
                // The script runs on a copy and without the lock, so it may itself call SetScript
                // or Requests, which take the same mutex.
                script = script_;
            }
            // Waiters wake before the answer is sent, so a counted request need not have been
            // answered yet.
            cv_.notify_all();
            Answer a = script(req);
            if (a.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
            if (!a.bytes.empty())
                Send(a.bytes);
        }
    }
}

}  // namespace qxtest
