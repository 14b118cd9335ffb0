#include "reader.h"

#include <algorithm>
#include <stdexcept>

#include "cards/reader_services.h"
#include "cards/registry.h"
#include "core/codes.h"

namespace qxsim {

const CommandTable &Reader::Commands() {
    static const CommandTable table = [] {
        CommandTable t;
        RegisterAllCommands(t);
        return t;
    }();
    return table;
}

Reader::Reader() = default;
Reader::Reader(ReaderState initial) : state_(std::move(initial)) {}

std::optional<Bytes> Reader::Receive(const uint8_t *frame, size_t n, const std::string &link) {
    std::lock_guard<std::mutex> lock(mu_);
    LogEntry entry{std::chrono::steady_clock::now(), link, Bytes(frame, frame + n), false, false};
    Request req;
    entry.valid = ParseRequest(frame, n, &req) == FrameError::None;
    // A malformed frame gets no answer: its header and address cannot be trusted. Address 0
    // reaches every reader; any other address only the reader that has it.
    std::optional<Bytes> data;
    if (entry.valid && (req.address == 0 || req.address == state_.address))
        data = Answer(req, link);
    entry.answered = data.has_value();
    Log(std::move(entry));
    if (!data)
        return std::nullopt;
    return BuildReply(req.header, uint8_t(state_.address), *data);
}

// The reply data of the handler of a request's command (status first, 1-255 bytes).
std::optional<Bytes> Reader::Answer(const Request &req, const std::string &link) {
    std::optional<Bytes> data;
    if (const auto *entry = Commands().Find(req.command)) {
        Context ctx{state_, req, link};
        try {
            data = entry->fn(ctx);
        } catch (const std::exception &) {
            data = Status(status::ParamRange);
        }
    } else {
        data = Status(status::UnknownCommand);
    }
    if (data && data->empty())
        data->push_back(status::Ok);
    if (data && data->size() > 255)
        data->resize(255);  // the length byte cannot describe more
    return data;
}

// Keeps the newest `log_limit` requests (none for a limit of 0).
void Reader::Log(LogEntry entry) {
    if (state_.log_limit == 0) {
        state_.log.clear();
        return;
    }
    state_.log.push_back(std::move(entry));
    while (state_.log.size() > state_.log_limit)
        state_.log.pop_front();
}

bool Reader::InField(const std::vector<FieldEntry> &field, const std::string &name) {
    return std::any_of(field.begin(), field.end(), [&](const FieldEntry &e) { return e.name == name; });
}

// "card<N>" with the next N that no card of the field has.
std::string Reader::FreeCardName(const std::vector<FieldEntry> &field) {
    std::string name;
    do
        name = "card" + std::to_string(next_card_++);
    while (InField(field, name));
    return name;
}

std::string Reader::AddCard(std::shared_ptr<Card> card, std::string name) {
    if (!card)
        throw std::invalid_argument("no card");
    std::optional<Bytes> report;
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (name.empty())
            name = FreeCardName(state_.field);
        else if (InField(state_.field, name))
            throw std::invalid_argument("a card named \"" + name + "\" is in the field already");
        card->ToIdle();  // a card entering the field powers up idle
        const Card &entered = *card;
        state_.field.push_back(FieldEntry{name, std::move(card)});
        if (state_.AutoReadEnabled())
            report = BuildReport(entered);
    }
    if (report)
        SendReport(*report);
    return name;
}

static bool Matches(const FieldEntry &e, const std::string &key) {
    if (e.name == key)
        return true;
    auto uid = FromHex(key);
    return uid && *uid == e.card->Uid();
}

bool Reader::RemoveCard(const std::string &key) {
    std::lock_guard<std::mutex> lock(mu_);
    auto &f = state_.field;
    size_t before = f.size();
    f.erase(std::remove_if(f.begin(), f.end(), [&](const FieldEntry &e) { return key == "all" || Matches(e, key); }),
            f.end());
    if (state_.selected &&
        std::none_of(f.begin(), f.end(), [&](const FieldEntry &e) { return e.card == state_.selected; }))
        state_.selected.reset();
    return f.size() != before;
}

std::shared_ptr<Card> Reader::FindCard(const std::string &key) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto &e : state_.field)
        if (Matches(e, key))
            return e.card;
    return nullptr;
}

void Reader::PressKeys(const Bytes &keys) {
    std::lock_guard<std::mutex> lock(mu_);
    state_.keypad.insert(state_.keypad.end(), keys.begin(), keys.end());
}

int Reader::AddReportSink(ReportSink sink) {
    std::lock_guard<std::mutex> lock(sinks_mu_);
    sinks_[next_sink_] = std::move(sink);
    return next_sink_++;
}

void Reader::RemoveReportSink(int id) {
    std::lock_guard<std::mutex> lock(sinks_mu_);
    sinks_.erase(id);
}

bool Reader::ReportCard(const std::string &key) {
    std::optional<Bytes> report;
    {
        std::lock_guard<std::mutex> lock(mu_);
        for (const auto &e : state_.field)
            if (Matches(e, key) && state_.AutoReadEnabled())
                report = BuildReport(*e.card);
    }
    if (report)
        SendReport(*report);
    return report.has_value();
}

// Auto-read report. Data: what the card family reads under the output settings (Card::ReportData:
// the UID, a MIFARE block, a DESFire file, an ISO 15693 block, a MIFARE Plus block), at most 250
// bytes. Framing by the serial output format (settings byte 5, bits 3-4): 0 framed like a reply
// with header 0x00 and no status byte, 1 the bare bytes, 2 hex text with CR LF, 3 STX data ETX.
std::optional<Bytes> Reader::BuildReport(const Card &card) const {
    const ReaderState &st = state_;
    if (!st.rf_field)
        return std::nullopt;
    auto report = card.ReportData(st);
    if (!report || report->empty())
        return std::nullopt;
    Bytes data = std::move(*report);
    if (data.size() > kMaxReportData)
        data.resize(kMaxReportData);
    switch (st.Setting(5) >> 3 & 3) {
        case 0:
            return BuildReply(0x00, uint8_t(st.address), data);
        case 1:
            return data;
        case 2: {
            std::string text = ToHex(data) + "\r\n";
            return Bytes(text.begin(), text.end());
        }
        default: {
            Bytes r{kStx};
            r.insert(r.end(), data.begin(), data.end());
            r.push_back(kEtx);
            return r;
        }
    }
}

void Reader::SendReport(const Bytes &report) {
    // Held while the sinks run, so that a link removing its sink (on Stop) waits for a report in flight.
    std::lock_guard<std::mutex> lock(sinks_mu_);
    for (auto &[id, sink] : sinks_)
        sink(report);
}

unsigned Reader::FirmwareBaud() const {
    std::lock_guard<std::mutex> lock(mu_);
    return BaudOfCode(state_.baud_code);
}

uint16_t Reader::Address() const {
    std::lock_guard<std::mutex> lock(mu_);
    return state_.address;
}

}  // namespace qxsim
