// The Type 4 mapping against an in-memory DESFire EV1: format, the CC's file and access fields, the
// message length written last, and the refusals before any write.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ndef/tags/type4.h"

namespace {

using ndef::Bytes;
using ndef::Code;
using ndef::Type4Mapping;

class FakeDesfire : public ndef::DesfireAccess {
public:
    std::map<uint32_t, std::map<uint8_t, Bytes>> apps;
    uint32_t selected = 0;
    std::vector<std::pair<uint8_t, uint32_t>> writes;  // file, offset
    int32_t freeBytes = 4096;

    int32_t SelectApplication(uint32_t aid) override {
        if (aid != 0 && !apps.count(aid))
            return 0xA0;
        selected = aid;
        return 0;
    }
    int32_t CreateApplication(uint32_t aid, uint8_t, uint8_t) override {
        return apps.emplace(aid, std::map<uint8_t, Bytes>{}).second ? 0 : 0xDE;
    }
    int32_t CreateDataFile(uint8_t file, uint16_t, uint32_t size) override {
        apps[selected][file] = Bytes(size, 0);
        return 0;
    }
    int32_t Authenticate(uint8_t, const uint8_t *) override { return 0; }
    int32_t ReadData(uint8_t file, uint32_t offset, uint32_t length, Bytes *out) override {
        const Bytes &f = apps[selected].at(file);
        if (offset + length > f.size())
            return 0xBE;
        out->assign(f.begin() + offset, f.begin() + offset + length);
        return 0;
    }
    int32_t WriteData(uint8_t file, uint32_t offset, const Bytes &data) override {
        Bytes &f = apps[selected].at(file);
        if (offset + data.size() > f.size())
            return 0xBE;
        writes.emplace_back(file, offset);
        std::copy(data.begin(), data.end(), f.begin() + offset);
        return 0;
    }
    int32_t FreeMemory(int32_t *bytes) override {
        *bytes = freeBytes;
        return 0;
    }
    Bytes &Ndef() { return apps[Type4Mapping::kAid][Type4Mapping::kNdefFile]; }
};

TEST(NdefType4, FormatLaysOutTheApplicationAndWritesTheLengthLast) {
    FakeDesfire card;
    Type4Mapping tag(card);
    EXPECT_EQ(tag.Read().code, Code::kNoNdef);
    std::vector<std::string> notes;
    ASSERT_TRUE(tag.Format({}, &notes));
    auto &files = card.apps.at(Type4Mapping::kAid);
    EXPECT_EQ(files.at(1), ndef::Type4Cc(2048));
    EXPECT_EQ(files.at(1),
              (Bytes{0x00, 0x0F, 0x20, 0x00, 0x3B, 0x00, 0x34, 0x04, 0x06, 0xE1, 0x04, 0x08, 0x00, 0x00, 0x00}));
    EXPECT_EQ(files.at(2).size(), 2048u);
    EXPECT_EQ(tag.Read().value, Bytes{});

    card.writes.clear();
    const Bytes message{0xD1, 0x01, 0x01, 0x55, 0x00};
    ASSERT_TRUE(tag.Write(message));
    EXPECT_EQ(card.writes, (std::vector<std::pair<uint8_t, uint32_t>>{{2, 0}, {2, 2}, {2, 0}}));
    EXPECT_EQ(Bytes(card.Ndef().begin(), card.Ndef().begin() + 7), (Bytes{0x00, 0x05, 0xD1, 0x01, 0x01, 0x55, 0x00}));
    EXPECT_EQ(tag.Read().value, message);
}

TEST(NdefType4, RefusesReadOnlyAndTooBigBeforeWritingAndChecksTheLength) {
    FakeDesfire card;
    Bytes cc = ndef::Type4Cc(20);
    card.apps[Type4Mapping::kAid] = {{1, cc}, {2, Bytes(20, 0)}};
    Type4Mapping tag(card);
    EXPECT_EQ(tag.Write(Bytes(19, 1)).code, Code::kTooBig);
    EXPECT_TRUE(tag.Write(Bytes(18, 1)));
    card.writes.clear();
    card.apps[Type4Mapping::kAid][1][14] = 0xFF;
    EXPECT_EQ(tag.Write(Bytes(3, 1)).code, Code::kReadOnly);
    EXPECT_TRUE(card.writes.empty());
    card.Ndef()[1] = 19;  // more than the file holds after its length field
    EXPECT_EQ(tag.Read().code, Code::kMalformed);
    card.apps[Type4Mapping::kAid][1][10] = 0x05;  // another NDEF file ID
    EXPECT_EQ(tag.Read().code, Code::kUnsupported);
}

}  // namespace
