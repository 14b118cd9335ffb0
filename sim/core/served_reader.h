// What a link needs of a reader it serves: the answer to one request frame, the auto-read reports
// the reader sends by itself, and the line rate its firmware is set to. The reader model
// (sim/reader.h) implements it; links see nothing else of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "bytes.h"

namespace qxsim {

class ServedReader {
public:
    virtual ~ServedReader() = default;

    // One frame as received on `link` (exact bytes; a stream link cuts them with RequestFramer).
    // Returns the reply frame, or nullopt when the reader stays silent: malformed frame, another
    // address, or a command that has no answer.
    virtual std::optional<Bytes> Receive(const uint8_t *frame, size_t n, const std::string &link) = 0;

    // Auto-read reports go to every sink (the links this reader is served on).
    using ReportSink = std::function<void(const Bytes &)>;
    virtual int AddReportSink(ReportSink sink) = 0;
    virtual void RemoveReportSink(int id) = 0;

    // Line rate the firmware is set to, 0 when it follows the line.
    virtual unsigned FirmwareBaud() const = 0;
};

}  // namespace qxsim
