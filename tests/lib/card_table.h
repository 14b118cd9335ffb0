// Table-driven card command tests against a scripted reader on a pseudo-terminal. A row names the
// call (which also checks its outputs), the requests the reader must see ("code | payload" in hex,
// none = nothing sent), the data fields the reader answers with (one per request; "" = an empty data
// field, which the library reports as frame error 4), and the expected result.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qxapi.h"
#include "support/pty_reader.h"

namespace cardtest {

using qxtest::Bytes;
using qxtest::Hex;
using qxtest::ToHex;

struct Row {
    std::string name;
    std::function<int32_t()> call;
    std::vector<std::string> requests;
    std::vector<std::string> replies;
    int32_t result;
};

inline std::string RequestText(const qxtest::Request &r) {
    std::string s = ToHex({r.command});
    if (!r.payload.empty())
        s += " | " + ToHex(r.payload);
    return s;
}

// "34 | 01 30 04" with any spacing, normalised to what RequestText prints.
inline std::string Normalised(const std::string &text) {
    const size_t bar = text.find('|');
    const Bytes code = Hex(text.substr(0, bar));
    std::string s = ToHex(code);
    if (bar != std::string::npos) {
        const Bytes payload = Hex(text.substr(bar + 1));
        if (!payload.empty())
            s += " | " + ToHex(payload);
    }
    return s;
}

class CardTable : public ::testing::Test {
protected:
    void SetUp() override {
        QX_SetCommunicationType(0);
        ASSERT_EQ(OpenComm("COM1", 115200), 0);
    }
    void TearDown() override { CloseComm(); }

    void Run(const std::vector<Row> &rows) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            reader.ClearRequests();
            std::vector<Bytes> fields;
            for (const std::string &f : row.replies)
                fields.push_back(Hex(f));
            reader.ReplyWith(fields);
            EXPECT_EQ(row.call(), row.result);
            std::vector<std::string> seen, expected;
            for (const qxtest::Request &r : reader.Requests())
                seen.push_back(RequestText(r));
            for (const std::string &e : row.requests)
                expected.push_back(Normalised(e));
            EXPECT_EQ(seen, expected);
        }
    }

    qxtest::PtyReader reader{1};
};

inline std::string HexOf(const uint8_t *p, size_t n) {
    return ToHex(Bytes(p, p + n));
}

// n zero bytes as hex text, each with a leading space (to follow a code or other bytes).
inline std::string Zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += " 00";
    return s;
}

}  // namespace cardtest
