// The environment's frame trace: one process-wide destination, with lines from every reader's link.
//
// QXAPI_TRACE=stderr (or a file path, appended to and created with mode 0600) makes the library write one line per
// frame sent and received, and one per link event (open, close, timeout, bad frame):
//     2026-12-30 08:10:00.123 serial -> 0280004507000000000000004203
//     2026-12-30 08:10:00.131 serial <- 020001010003
//     2026-12-30 08:10:01.002 serial !! no reply within 500 ms
// Keys and key material in frames are masked as "**" per byte unless QXAPI_TRACE_KEYS=1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class LinkSelector;

namespace qx::trace {

// Installs the trace on a reader's link when QXAPI_TRACE asks for it (opened once, at load).
void InstallFromEnvironment(LinkSelector &link);
// Installs it with lines going to sink (nullptr: the trace stops).
using LineSink = void (*)(const std::string &line, void *context);
void Install(LinkSelector &link, LineSink sink, void *context, bool showKeys);
bool Enabled();
// Gives another reader's link the trace that is installed, if any (lines go to the same place).
void Attach(LinkSelector &link);

// A link event: link is "serial", "usb" or "udp", followed by "#n" for reader n.
void Event(const char *link, const std::string &text);
// A command that got no reply, and a reply frame that failed its check (the frame error code).
void NoReply(const LinkSelector &link, uint8_t command, uint16_t timeoutMs);
void BadFrame(const LinkSelector &link, int32_t code);
// A reply that a link's own framed read refused (the serial port checks the BCC itself): traced with
// the reason and its bytes, and the dispatcher's "no reply" for that request is left out.
void RejectedReply(const LinkSelector &link, const std::string &reason, const uint8_t *frame, size_t length);

// The hex text of a frame with its key bytes masked. A reply is masked by the command of the
// request before it (lastCommand).
std::string MaskedHex(bool sent, const uint8_t *frame, size_t length, uint8_t lastCommand, bool showKeys);

}  // namespace qx::trace
