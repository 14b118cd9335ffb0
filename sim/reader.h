// One virtual reader: its state, the dispatch of request frames to command handlers, the field of
// cards and the auto-read reports it sends by itself. Thread-safe: every link thread and the test
// (or control) thread go through the reader's lock.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cards/card.h"
#include "core/command_table.h"
#include "core/frame.h"
#include "core/reader_state.h"
#include "core/served_reader.h"

namespace qxsim {

class Reader final : public ServedReader {
public:
    Reader();
    explicit Reader(ReaderState initial);
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    std::optional<Bytes> Receive(const uint8_t *frame, size_t n, const std::string &link) override;
    std::optional<Bytes> Receive(const Bytes &frame, const std::string &link) {
        return Receive(frame.data(), frame.size(), link);
    }

    // Runs f(ReaderState&) under the reader's lock and returns its result.
    template <class F>
    auto With(F &&f) {
        std::lock_guard<std::mutex> lock(mu_);
        return f(state_);
    }
    template <class F>
    auto With(F &&f) const {
        std::lock_guard<std::mutex> lock(mu_);
        return f(static_cast<const ReaderState &>(state_));
    }

    // Puts a card into the field (name "card<N>" when empty) and returns its name. A reader in
    // auto-read mode reports the card on its links.
    std::string AddCard(std::shared_ptr<Card> card, std::string name = {});
    // Removes by name or by UID in hex; "all" empties the field. Returns whether anything went.
    bool RemoveCard(const std::string &key);
    std::shared_ptr<Card> FindCard(const std::string &key) const;
    // Presses keys on the key pad (GetKey fetches them).
    void PressKeys(const Bytes &keys);

    int AddReportSink(ReportSink sink) override;
    void RemoveReportSink(int id) override;
    // Sends an auto-read report for a card now, if the reader is in auto-read mode and the report
    // can be built. Returns whether one was sent.
    bool ReportCard(const std::string &key);

    unsigned FirmwareBaud() const override;
    uint16_t Address() const;

    nlohmann::json ToJson() const;
    // Applies a reader description (see sim/README.md); throws std::invalid_argument on bad input.
    void Configure(const nlohmann::json &j);

    static const CommandTable &Commands();
    // Most data bytes one auto-read report carries (a longer read is cut).
    static constexpr size_t kMaxReportData = 250;

private:
    std::optional<Bytes> Answer(const Request &req, const std::string &link);  // under the lock
    void Log(LogEntry entry);                                                  // under the lock
    static bool InField(const std::vector<FieldEntry> &field, const std::string &name);
    std::string FreeCardName(const std::vector<FieldEntry> &field);
    std::optional<Bytes> BuildReport(const Card &card) const;  // under the lock
    void SendReport(const Bytes &report);                      // outside the lock

    mutable std::mutex mu_;
    ReaderState state_;
    unsigned next_card_ = 1;
    mutable std::mutex sinks_mu_;
    std::map<int, ReportSink> sinks_;
    int next_sink_ = 1;
};

}  // namespace qxsim
