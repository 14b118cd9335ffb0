#include "wiegand_mode.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>

#include "hex_text.h"
#include "workbench.h"

namespace qxtool {

namespace {

struct FormatCode {
    const char *text;
    int code;
};

// Every item text of the format lists and its code. The Heron-style names come first where two
// texts share a code, so that a code read back finds the Heron-style item.
constexpr FormatCode kFormatCodes[] = {
    {"Wiegand26", 0},
    {"Wiegand32", 1},
    {"Wiegand40", 2},
    {"Wiegand34", 3},
    {"Wiegand42", 4},
    {"wiegand32e", 5},
    {"wiegand56", 6},
    {"wiegand50", 7},
    {"wiegand37", 7},
    {"wiegand58", 8},
    {"ABA Tack1", 0x20},
    {"ABA Tack2", 0x21},
    {"C&D 8(3 byte)", 0x22},
    {"Clock & Data 8", 0x22},
    {"C&D 10(3 byte)", 0x23},
    {"Clock & Data 10", 0x23},
    {"C&D 10(5 byte)", 0x24},
    {"Clock & Data 10AD", 0x24},
    {"C&D 8(5 byte)", 0x25},
    {"I2C", 0x30},
    {"SPI", 0x31},
};

int AddressOf(Workbench &bench, const QComboBox *selector) {
    return selector != nullptr ? selector->currentText().toInt() : bench.state.deviceAddress;
}

bool Ticked(const QCheckBox *box) {
    return box != nullptr && box->isChecked();
}

int IndexOf(const QComboBox *list) {
    return list != nullptr ? list->currentIndex() : 0;
}

void Tick(QCheckBox *box, bool on) {
    if (box != nullptr)
        box->setChecked(on);
}

void SelectIndex(QComboBox *list, int index) {
    if (list != nullptr && index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

void SelectText(QComboBox *list, const QString &text) {
    if (list != nullptr && list->findText(text) >= 0)
        list->setCurrentIndex(list->findText(text));
}

// Key A of the Heron-style controls: exactly twelve hex digits. Shows the conversion error otherwise.
bool ReadKeyA(Workbench &bench, const QLineEdit *edit, std::uint8_t key[6]) {
    const QString text = edit != nullptr ? edit->text() : QString();
    bool valid = text.size() == 12;
    for (int i = 0; valid && i < 6; ++i) {
        bool ok = false;
        key[i] = static_cast<std::uint8_t>(text.mid(2 * i, 2).toUInt(&ok, 16));
        valid = ok && HexDigitValue(text[2 * i].toLatin1()) < 16 && HexDigitValue(text[2 * i + 1].toLatin1()) < 16;
    }
    if (!valid) {
        bench.ShowMessage(Workbench::MessageKind::Error, QStringLiteral("QXReader"),
                          QStringLiteral("'%1' is not a valid key: 12 hex digits are needed").arg(text));
    }
    return valid;
}

OutputSettings RecordOf(const WiegandControls &c) {
    OutputSettings r{};
    r[0] = static_cast<std::uint8_t>(FormatCodeOfText(c.format != nullptr ? c.format->currentText() : QString()));
    r[1] = static_cast<std::uint8_t>(c.block != nullptr ? c.block->value() : 0);
    r[2] = Ticked(c.requestIdle) ? 0x26 : 0x52;
    r[3] = ControlByte(Ticked(c.readerEnable), Ticked(c.external), Ticked(c.beepLed));
    r[4] = KeyOutputByte(IndexOf(c.keyOutput), true);
    r[5] = OutputByte(Ticked(c.csnReverse), Ticked(c.uartOut), Ticked(c.keyBeep), IndexOf(c.serialOutput),
                      IndexOf(c.dataOutput) == 1);
    r[6] = static_cast<std::uint8_t>(c.iso15693Block != nullptr ? c.iso15693Block->currentText().toInt() : 0);
    if (c.cardType != nullptr)
        r[7] = static_cast<std::uint8_t>(c.cardType->checkedId() < 0 ? 0 : c.cardType->checkedId());
    return r;
}

}  // namespace

QStringList KiteFormatItems() {
    return {"Wiegand26", "Wiegand32", "Wiegand40",      "Wiegand34",       "Wiegand42", "wiegand32e", "wiegand56",
            "ABA Tack1", "ABA Tack2", "Clock & Data 8", "Clock & Data 10", "I2C",       "SPI"};
}

QStringList HeronFormatItems() {
    return {"Wiegand26",      "Wiegand32",     "wiegand32e",     "Wiegand34", "Wiegand40", "Wiegand42",
            "wiegand50",      "wiegand56",     "wiegand58",      "ABA Tack1", "ABA Tack2", "C&D 8(3 byte)",
            "C&D 10(3 byte)", "C&D 8(5 byte)", "C&D 10(5 byte)", "I2C",       "SPI"};
}

QStringList SerialOutputItems() {
    return {"HEX+Protocol", "HEX", "ASCII"};
}

QStringList KeyOutputItems() {
    return {"4-bit Burst", "8-bit Burst", ""};
}

QStringList DataOutputItems() {
    return {"DEC", "HEX"};
}

QStringList Iso15693BlockItems() {
    QStringList items;
    for (int i = 0; i < 64; ++i)
        items << QString::number(i);
    items << QStringLiteral("255");
    return items;
}

int FormatCodeOfText(const QString &text) {
    for (const auto &f : kFormatCodes) {
        if (text == QLatin1String(f.text))
            return f.code;
    }
    return 0;
}

int KiteFormatCode(int index, const QString &text) {
    return index >= 0 && index <= 6 ? index : FormatCodeOfText(text);
}

QString HeronFormatText(int code) {
    const QStringList heron = HeronFormatItems();
    for (const auto &f : kFormatCodes) {
        if (f.code == code && heron.contains(QLatin1String(f.text)))
            return QString::fromLatin1(f.text);
    }
    return {};
}

int KeySlotOfBlock(int block) {
    return block <= 126 ? block / 4 : 32 + (block - 128) / 16;
}

int WiegandStatusByte(bool enabled, bool beepInternal, bool external) {
    return enabled ? 0x10 | (beepInternal ? 0x02 : 0) | (external ? 0x01 : 0) : 0;
}

std::uint8_t ControlByte(bool readerEnable, bool external, bool indicate) {
    return static_cast<std::uint8_t>((readerEnable ? 0x10 : 0) | (external ? 0x01 : 0) | (indicate ? 0x02 : 0));
}

std::uint8_t OutputByte(bool csnReverse, bool uartOut, bool keyBeep, int serialIndex, bool hexData) {
    return static_cast<std::uint8_t>((csnReverse ? 0x01 : 0) | (uartOut ? 0x02 : 0) | (keyBeep ? 0x04 : 0) |
                                     ((serialIndex & 0x03) << 3) | (hexData ? 0x20 : 0));
}

std::uint8_t KeyOutputByte(int index, bool thirdItemIsTwo) {
    if (index == 0)
        return 1;
    return index == 2 && thirdItemIsTwo ? 2 : 0;
}

int KeyOutputIndex(std::uint8_t value) {
    switch (value) {
        case 1:
            return 0;
        case 0:
            return 1;
        case 2:
            return 2;
        default:
            return -1;
    }
}

OutputSettings BuildKiteSettings(const KiteOutputOptions &o) {
    OutputSettings r{};
    r[0] = static_cast<std::uint8_t>(o.formatCode);
    r[1] = static_cast<std::uint8_t>(o.block);
    r[2] = o.requestCode;
    r[3] = ControlByte(o.readerEnable, o.external, o.indicate);
    r[4] = KeyOutputByte(o.keyOutputIndex, false);
    r[5] = OutputByte(o.csnReverse, o.uartOut, o.keyBeep, o.serialIndex);
    r[6] = static_cast<std::uint8_t>(o.iso15693Block);
    for (int i = 0; i < 4; ++i)
        r[7 + i] = static_cast<std::uint8_t>(o.dataWindows[i]);
    return r;
}

int ApplyWiegandMode(Workbench &bench, const WiegandControls &controls, bool logLines) {
    const int address = AddressOf(bench, controls.readerAddress);
    const OutputSettings record = RecordOf(controls);
    if (record[1] != 0) {
        std::uint8_t key[6] = {};
        if (!ReadKeyA(bench, controls.keyA, key))
            return -1;
        const int stored = bench.Api().MF_StoreKeyToEE(address, 0x60, KeySlotOfBlock(record[1]), key);
        if (logLines)
            bench.LogStatus(stored == 0 ? QStringLiteral(" Set Reader Mifare block OK ")
                                        : QStringLiteral(" Set Reader Mifare block error "));
        QThread::msleep(10);
    }
    const int code = bench.Api().WiegandMode(address, record.data());
    if (logLines) {
        if (code == 0)
            bench.LogStatus(bench.LookupText("Messages", "Str59", "Set output format OK !"));
        else
            bench.LogResult(code, bench.LookupText("Messages", "Str60", "Set output format -"));
    }
    return code;
}

int LoadWiegandMode(Workbench &bench, const WiegandControls &c) {
    std::uint8_t reply[100] = {};
    const int code = bench.Api().GetWiegandMode(AddressOf(bench, c.readerAddress), reply);
    if (code != 0) {
        bench.LogResult(code, bench.LookupText("Messages", "Str62", "Get output format -"));
        return code;
    }
    SelectText(c.format, HeronFormatText(reply[0]));
    if (c.block != nullptr)
        c.block->setValue(reply[1]);
    Tick(c.requestIdle, reply[2] == 0x26);
    Tick(c.readerEnable, reply[3] & 0x10);
    Tick(c.external, reply[3] & 0x01);
    Tick(c.beepLed, reply[3] & 0x02);
    SelectIndex(c.keyOutput, KeyOutputIndex(reply[6]));
    Tick(c.csnReverse, reply[7] & 0x01);
    Tick(c.uartOut, reply[7] & 0x02);
    Tick(c.keyBeep, reply[7] & 0x04);
    SelectIndex(c.dataOutput, (reply[7] & 0x20) ? 1 : 0);
    SelectIndex(c.serialOutput, (reply[7] >> 3) & 0x03);
    SelectText(c.iso15693Block, QString::number(reply[8]));
    if (c.cardType != nullptr && reply[9] <= 2 && c.cardType->button(reply[9]) != nullptr)
        c.cardType->button(reply[9])->setChecked(true);
    bench.LogStatus(bench.LookupText("Messages", "Str61", "Get output format OK !"));
    if (c.keyA != nullptr)
        c.keyA->clear();
    return 0;
}

}  // namespace qxtool
