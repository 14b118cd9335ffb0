#include "result_codes.h"

namespace qxtool {

namespace {
// Code 0x10 keeps its established text, which ends in "0A".
constexpr ResultMessage kMessages[] = {
    {0x00, "Str7", "( OK --0)"},
    {0x01, "Str8", "( ERROR -->Input parameter value out of range --01)"},
    {0x03, "Str9", "( ERROR -->No selected COM port --03)"},
    {0x04, "Str10", "( ERROR -->Time out reply from reader --04)"},
    {0x05, "Str11", "( ERROR -->Communication sequence error --05)"},
    {0x06, "Str12", "( ERROR -->Reader receiced unkown command --06)"},
    {0x07, "Str13", "( ERROR -->Checksum error --07)"},
    {0x08, "Str15", "( ERROR -->Unknown Internal Error when Reset --08)"},
    {0x09, "Str14", "( ERROR -->SAM card reply error --09)"},
    {0x10, "Str18", "( ERROR -->No SAM card reply --0A)"},
    {0x11, "Str16", "( ERROR -->No card reply --11)"},
    {0x12, "Str19", "( ERROR -->Wrong CRC received from card --12)"},
    {0x13, "Str20", "( ERROR -->Wrong Parity received from card --13)"},
    {0x14, "Str21", "( ERROR -->Wrong number of bits received from card --14)"},
    {0x15, "Str22", "( ERROR -->Wrong number of bytes received from card --15)"},
    {0x16, "Str17", "( ERROR -->Card reply error --16)"},
    {0x17, "Str23", "( ERROR -->Wrong with that the block has been locked --17)"},
    {0x18, "Str24", "( ERROR -->the command to the card donot surport --18)"},
    {0x19, "Str25", "( ERROR -->the command to the card donot surport --19)"},
    {0x1A, "Str26", "( ERROR -->the command format is wrong --1A)"},
    {0x1B, "Str27", "( ERROR -->15693 unkown error --1B)"},
    {0x1C, "Str28", "( ERROR -->15693 the masked bilock donot exist --1C)"},
    {0x1D, "Str29", "( ERROR -->unkown error --1D)"},
    {0x20, "Str30", "( ERROR -->No Authentication Possible --20)"},
    {0x21, "Str31", "( ERROR -->Wrong Serial Number read during Anti-collision --21)"},
    {0x22, "Str32", "( ERROR -->Card is not authenticated --22)"},
    {0x24, "Str33", "( ERROR -->Any problem with the VALUE related function --24)"},
};
}  // namespace

const ResultMessage *FindResultMessage(int code) {
    for (const auto &m : kMessages) {
        if (m.code == code)
            return &m;
    }
    return nullptr;
}

}  // namespace qxtool
