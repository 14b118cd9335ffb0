// Helpers for tests of the virtual reader: send a command to a Reader in-process and get its
// reply data back.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "core/codes.h"
#include "core/frame.h"
#include "reader.h"

namespace qxsim::test {

// Sends one command and returns the reply's data field (status first), or nullopt for silence.
// Checks that a reply carries the request's header and the reader's address byte.
inline std::optional<Bytes> Call(Reader &r, uint8_t command, const Bytes &payload = {}, uint16_t address = 0) {
    static uint8_t seq = 0;
    Bytes req = BuildRequest(address, seq++, command, payload);
    auto reply = r.Receive(req, "test");
    if (!reply)
        return std::nullopt;
    EXPECT_GE(reply->size(), 7u);
    EXPECT_EQ((*reply)[0], kStx);
    EXPECT_EQ((*reply)[1], req[1]) << "reply header differs from the request's";
    EXPECT_EQ((*reply)[2], uint8_t(r.Address()));
    EXPECT_EQ(size_t((*reply)[3]) + 6, reply->size());
    EXPECT_EQ(Xor(reply->data() + 1, reply->size() - 3), (*reply)[reply->size() - 2]);
    EXPECT_EQ(reply->back(), kEtx);
    return Bytes(reply->begin() + 4, reply->end() - 2);
}

// Status byte of a reply (0xFFFF for no reply).
inline int StatusOf(const std::optional<Bytes> &d) {
    return d && !d->empty() ? (*d)[0] : 0xFFFF;
}

inline Bytes H(const char *hex) {
    return *FromHex(hex);
}

}  // namespace qxsim::test
