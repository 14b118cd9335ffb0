/*
 * Offers two groups of DESFire parameters, one for the file and one for the key, each with its own
 * SET button. Both handlers call beforeTalk_ first, then check the input, send it with one library
 * call and log whether it worked. Most list controls are built so that the item's position is the
 * value to send; the communication list is mapped by CommunicationCode. The handlers read the
 * controls at the time of the click and keep no copy.
 */
#include "heron_desfire_settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "config_widgets.h"
#include "hex_text.h"
#include "workbench.h"

namespace qxtool {

namespace {

// last is included, so Numbers(14) gives fifteen items, "0" to "14". Each item's index equals its
// number, which lets the handlers send currentIndex() directly.
QStringList Numbers(int last) {
    QStringList items;
    for (int i = 0; i <= last; ++i)
        items << QString::number(i);
    return items;
}

QLineEdit *DecimalEdit(const char *name, const QString &text) {
    // Ten digits are enough for the largest 32-bit value, 4294967295.
    auto *e = NamedEdit(name, text, 10);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

void AddRows(QGridLayout *grid, std::initializer_list<std::pair<const char *, QWidget *>> rows) {
    for (const auto &[label, control] : rows) {
        // Each pair goes below the rows already there, so the order of the list is the order on
        // screen.
        const int row = grid->rowCount();
        AddCaptionRow(grid, row, QString::fromLatin1(label), control);
    }
}

// The communication code of the list's item: "Plain Data" 0, "MACing Check" 1, "Encryption" 3.
int CommunicationCode(int index) {
    return index == 2 ? 3 : index;
}

}  // namespace

// beforeTalk must be a callable action: both click handlers run it without testing for an empty
// function.
HeronDesfireSettings::HeronDesfireSettings(Workbench &bench, std::function<void()> beforeTalk, QWidget *parent)
    : QWidget(parent), bench_(bench), beforeTalk_(std::move(beforeTalk)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(CreateFileGroup());
    column->addWidget(CreateKeyGroup());
}

QGroupBox *HeronDesfireSettings::CreateFileGroup() {
    auto *group =
        new QGroupBox(QStringLiteral("DESFire EV1 File Setting (these parameters is needed for auto-read mode)"));
    group->setObjectName(QStringLiteral("HeronDfFileSetting"));
    aid_ = DecimalEdit("HeronDfAid", QStringLiteral("1"));
    keyNo_ = NamedList("HeronDfKeyNo", Numbers(14));
    fileNo_ = NamedList("HeronDfFileNo", Numbers(31));
    // The order of the names matters, as the index is sent as the file type and FileSettingClick
    // treats indexes from 3 up as record files.
    fileType_ =
        NamedList("HeronDfFileType", {"Standard Data", "Backup Data", "Value", "Linear Record", "Cyclic Record"});
    // Starts on the third item, "Encryption".
    comm_ = NamedList("HeronDfComm", {"Plain Data", "MACing Check", "Encryption"}, 2);
    offset_ = DecimalEdit("HeronDfOffset", QStringLiteral("0"));
    length_ = DecimalEdit("HeronDfLength", QStringLiteral("16"));
    recordSize_ = DecimalEdit("HeronDfRecSize", QStringLiteral("0"));
    auto *set = NamedButton("btHeronDfFileSet", QStringLiteral("SET"));
    MarkSettingsWriter(set);
    auto *grid = new QGridLayout(group);
    AddRows(grid, {{"AID", aid_},
                   {"Key No", keyNo_},
                   {"File No", fileNo_},
                   {"File Type", fileType_},
                   {"Communication", comm_},
                   {"Offset", offset_},
                   {"Length", length_},
                   {"RecSize", recordSize_}});
    grid->addWidget(set, grid->rowCount(), 1);
    connect(set, &QPushButton::clicked, this, &HeronDesfireSettings::FileSettingClick);
    return group;
}

QGroupBox *HeronDesfireSettings::CreateKeyGroup() {
    auto *group = new QGroupBox(QStringLiteral(
        "DESFire EV1 Key Setting (these parameters is needed for auto-read mode and High Level command)"));
    group->setObjectName(QStringLiteral("HeronDfKeySetting"));
    keyIndex_ = NamedList("HeronDfKeyIndex", Numbers(13));
    crypto_ = NamedList("HeronDfCrypto", {"DES/3DES", "3Key 3DES", "AES"}, 2);
    // The edit always takes 48 digits, or 24 bytes, whichever crypto is chosen.
    key_ = HexDigitsEdit("HeronDfKey", QString(48, QLatin1Char('0')), 48);
    auto *set = NamedButton("btHeronDfKeySet", QStringLiteral("SET"));
    MarkSettingsWriter(set);
    auto *grid = new QGridLayout(group);
    AddRows(grid, {{"Key Index", keyIndex_}, {"Crypto", crypto_}, {"Key", key_}});
    grid->addWidget(set, grid->rowCount(), 1);
    connect(set, &QPushButton::clicked, this, &HeronDesfireSettings::KeySettingClick);
    return group;
}

int HeronDesfireSettings::Address() const {
    // The shared address list wins when it exists, so a new choice there counts at the next click.
    // Without it the address kept in the workbench state is used.
    return bench_.readerAddressList != nullptr ? bench_.readerAddressList->currentText().toInt()
                                               : bench_.state.deviceAddress;
}

void HeronDesfireSettings::FileSettingClick() {
    beforeTalk_();
    // Empty fields are filled with "0" on screen as well, so the user sees the value that is sent.
    for (QLineEdit *edit : {aid_, offset_, length_, recordSize_}) {
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    }
    // Indexes 3 and 4 are "Linear Record" and "Cyclic Record". For the other types a record size
    // has no use and is set back to 0, even if the user typed one.
    const bool record = fileType_->currentIndex() >= 3;
    if (!record) {
        recordSize_->setText(QStringLiteral("0"));
    } else if (recordSize_->text().toUInt() == 0) {
        bench_.LogStatus(bench_.LookupText("Messages", "Str85", "RecSize must be greater than 0"));
        recordSize_->setFocus();
        return;
    }
    // The casts to uint8_t lose nothing while the lists have a selection: the highest values are
    // 14 for the key number, 31 for the file number, 4 for the type and 3 for the communication
    // code.
    const int code = bench_.Api().MF_DFEV1_FileSetting(
        Address(), aid_->text().toUInt(), static_cast<uint8_t>(keyNo_->currentIndex()),
        static_cast<uint8_t>(fileNo_->currentIndex()), static_cast<uint8_t>(fileType_->currentIndex()),
        static_cast<uint8_t>(CommunicationCode(comm_->currentIndex())), offset_->text().toUInt(),
        length_->text().toUInt(), recordSize_->text().toUInt());
    bench_.LogStatus(code == 0 ? bench_.LookupText("Messages", "Str74", "DESFire EV1 file setting is success !")
                               : bench_.LookupText("Messages", "Str75", "DESFire EV1 file setting is fails !"));
}

void HeronDesfireSettings::KeySettingClick() {
    beforeTalk_();
    // The edit limits the text to 48 hex digits, so too short is the one wrong length left to
    // catch. Shorter keys are refused and not padded.
    if (key_->text().size() < 48) {
        bench_.LogStatus(bench_.LookupText("Messages", "Str76", "Error: length of Key must be 24 bytes!"));
        return;
    }
    // Two digits make one byte, so 48 digits give 24 bytes. The vector is a named local because
    // key.data() has to stay valid for the whole library call.
    const std::vector<std::uint8_t> key = PackedHexToBytes(key_->text().toLatin1().constData());
    const int code = bench_.Api().MF_DFEV1_KeySetting(Address(), static_cast<uint8_t>(keyIndex_->currentIndex()),
                                                      static_cast<uint8_t>(crypto_->currentIndex()), key.data());
    bench_.LogStatus(code == 0 ? bench_.LookupText("Messages", "Str77", "DESFire EV1 Key setting is success!")
                               : bench_.LookupText("Messages", "Str78", "DESFire EV1 Key setting is fails!"));
}

}  // namespace qxtool
