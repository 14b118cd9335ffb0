#include "kite_option_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>

#include "config_widgets.h"
#include "hex_text.h"
#include "workbench.h"

namespace qxtool {

namespace {

void ConversionError(Workbench &bench, const QString &text, const char *what) {
    bench.ShowMessage(Workbench::MessageKind::Error, QStringLiteral("QXReader"),
                      QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

}  // namespace

bool ReadSeparatedKey(Workbench &bench, const QLineEdit *edit, std::uint8_t key[6]) {
    std::fill(key, key + 6, 0);
    const QByteArray text = edit->text().toLatin1();
    std::uint8_t bytes[6] = {};
    if (text.trimmed().isEmpty() || HexTextToBytes(text.constData(), bytes, 6) < 0) {
        ConversionError(bench, edit->text(), "key (hex pairs separated by blanks)");
        return false;
    }
    std::copy(bytes, bytes + 6, key);
    return true;
}

bool ReadBlockNumber(Workbench &bench, const QLineEdit *edit, int *block) {
    bool ok = false;
    *block = edit->text().toInt(&ok);
    if (!ok)
        ConversionError(bench, edit->text(), "integer value");
    return ok;
}

std::array<int, 4> DataWindows(Workbench &bench) {
    std::array<int, 4> windows{};
    QWidget *page = bench.PageNamed(QStringLiteral("TabKiteConfigKite1"));
    const char *names[] = {"SpData1Start", "SpData1Len", "SpData2Start", "SpData2Len"};
    for (int i = 0; i < 4 && page != nullptr; ++i) {
        if (auto *spin = page->findChild<QSpinBox *>(QString::fromLatin1(names[i])))
            windows[size_t(i)] = spin->value();
    }
    return windows;
}

int SendKiteSettings(Workbench &bench, const OutputSettings &record, const std::uint8_t *key,
                     const KiteSendTexts &texts) {
    const int address = bench.state.deviceAddress;
    if (key != nullptr) {
        QThread::msleep(100);
        const int stored = bench.Api().MF_StoreKeyToEE(address, 0x60, KeySlotOfBlock(record[1]), key);
        if (texts.logStore)
            bench.LogStatus(QString::fromLatin1(stored == 0 ? texts.storeOk : texts.storeError));
    }
    const int code = bench.Api().WiegandMode(address, record.data());
    if (code == 0)
        bench.LogStatus(QString::fromLatin1(texts.ok));
    else
        bench.LogResult(code, QString::fromLatin1(texts.errorPrefix));
    return code;
}

KiteOptionGroup::KiteOptionGroup(Variant variant, const QString &prefix, QWidget *parent)
    : QGroupBox(QStringLiteral("Wiegand Option"), parent), variant_(variant) {
    setObjectName(prefix + QStringLiteral("WiegandOption"));
    serialOutput_ = NamedList(PrefixedName(prefix, "SerialOutput").constData(), SerialOutputItems());
    format_ = NamedList(PrefixedName(prefix, "Format").constData(), KiteFormatItems());
    keyOutput_ = NamedList(PrefixedName(prefix, "KeyOutput").constData(), KeyOutputItems());
    readerEnable_ = NamedCheck(PrefixedName(prefix, "ReaderEnable").constData(), QStringLiteral("Reader Enable"), true);
    indicate_ =
        NamedCheck(PrefixedName(prefix, "ReadCardIndicate").constData(), QStringLiteral("Read Card Indicate"), true);
    uartOut_ = NamedCheck(PrefixedName(prefix, "UartOut").constData(), QStringLiteral("UART out enable"), true);
    keyBeep_ = NamedCheck(PrefixedName(prefix, "KeyBeep").constData(), QStringLiteral("Key Beep"), true);
    external_ = NamedCheck(PrefixedName(prefix, "External").constData(),
                           QStringLiteral("LED / Buzzer Controlle(By external)"), variant_ == Variant::Finch);
    csnReverse_ = NamedCheck(PrefixedName(prefix, "CsnReverse").constData(), QStringLiteral("CSN Reverse"), false);

    auto *grid = new QGridLayout(this);
    AddCaptionRow(grid, 0, QStringLiteral("Output Format"), format_);
    AddCaptionRow(grid, 1, QStringLiteral("Serial Output"), serialOutput_);
    AddCaptionRow(grid, 2, QStringLiteral("Key Output"), keyOutput_);
    grid->addWidget(readerEnable_, 0, 2);
    grid->addWidget(indicate_, 1, 2);
    grid->addWidget(uartOut_, 2, 2);
    grid->addWidget(keyBeep_, 3, 2);
    grid->addWidget(external_, 4, 2);
    grid->addWidget(csnReverse_, 5, 2);
    if (variant_ == Variant::Finch)
        return;
    requestIdle_ = NamedCheck(PrefixedName(prefix, "RequestIdle").constData(), QStringLiteral("Request Idle"), true);
    block_ = DigitsEdit(PrefixedName(prefix, "Block").constData(), QStringLiteral("0"));
    keyA_ = NamedEdit(PrefixedName(prefix, "KeyA").constData(), QStringLiteral("FF FF FF FF FF FF"), 17);
    iso15693_ = NamedList(PrefixedName(prefix, "Iso15693Block").constData(), Iso15693BlockItems());
    grid->addWidget(requestIdle_, 6, 2);
    AddCaptionRow(grid, 3, QStringLiteral("Mifare Block"), block_);
    AddCaptionRow(grid, 4, QStringLiteral("Key A"), keyA_);
    AddCaptionRow(grid, 5, QStringLiteral("ISO15693 Block"), iso15693_);
}

KiteOutputOptions KiteOptionGroup::Options() const {
    KiteOutputOptions o;
    o.formatCode = KiteFormatCode(format_->currentIndex(), format_->currentText());
    o.block = block_ != nullptr ? block_->text().toInt() : 0;
    o.requestCode = requestIdle_ == nullptr || requestIdle_->isChecked() ? 0x26 : 0x52;
    o.readerEnable = readerEnable_->isChecked();
    o.external = external_->isChecked();
    o.indicate = indicate_->isChecked();
    o.keyOutputIndex = keyOutput_->currentIndex();
    o.csnReverse = csnReverse_->isChecked();
    o.uartOut = uartOut_->isChecked();
    o.keyBeep = keyBeep_->isChecked();
    o.serialIndex = serialOutput_->currentIndex();
    o.iso15693Block = iso15693_ != nullptr ? iso15693_->currentText().toInt() : 0;
    return o;
}

void KiteOptionGroup::HideControl(QWidget *control) {
    control->setVisible(false);
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy() == control)
            label->setVisible(false);
    }
}

void KiteOptionGroup::RestoreDefaults() {
    serialOutput_->setCurrentIndex(0);
    format_->setCurrentIndex(0);
    keyOutput_->setCurrentIndex(0);
    for (QCheckBox *box : {readerEnable_, indicate_, uartOut_, keyBeep_})
        box->setChecked(true);
    external_->setChecked(variant_ == Variant::Finch);
    csnReverse_->setChecked(false);
    if (variant_ == Variant::Finch)
        return;
    requestIdle_->setChecked(true);
    block_->setText(QStringLiteral("0"));
    keyA_->setText(QStringLiteral("FF FF FF FF FF FF"));
    iso15693_->setCurrentIndex(0);
}

}  // namespace qxtool
