#include "desfire_high_level_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <memory>
#include <vector>

#include "background_call.h"
#include "desfire_auto_read_output.h"
#include "desfire_form.h"
#include "workbench.h"

namespace qxtool::desfire {

namespace {

QComboBox *Numbers(const char *name, int last) {
    QComboBox *box = NamedCombo(name, false);
    for (int i = 0; i <= last; ++i)
        box->addItem(QString::number(i));
    return box;
}

bool IsRecordType(int type) {
    return type == 3 || type == 4;
}

// Adds caption/control pairs to a grid, two pairs a row.
void AddPairs(QGridLayout *grid, int firstRow, std::initializer_list<std::pair<const char *, QWidget *>> pairs) {
    int i = 0;
    for (const auto &[caption, control] : pairs) {
        grid->addWidget(Caption(QString::fromLatin1(caption), control), firstRow + i / 2, (i % 2) * 2);
        grid->addWidget(control, firstRow + i / 2, (i % 2) * 2 + 1);
        ++i;
    }
}

}  // namespace

HighLevelTab::HighLevelTab(Workbench &bench, BackgroundCall &longCall, QWidget *parent)
    : QWidget(parent), bench_(bench), longCall_(longCall) {
    auto *grid = new QGridLayout(this);
    // One column: the settings groups' long titles leave no room for a second one beside the log.
    grid->addWidget(CreateFileSettingGroup(), 0, 0);
    grid->addWidget(CreateKeySettingGroup(), 1, 0);
    grid->addWidget(CreateCommandGroup(), 2, 0);
    grid->addWidget(CreateAutoReadGroup(), 3, 0);
    grid->setRowStretch(4, 1);
    FileTypeChanged(0);
    connect(&bench_, &Workbench::closing, this, [this] {
        if (stop_->isEnabled())
            StopClick();
    });
}

QWidget *HighLevelTab::CreateFileSettingGroup() {
    auto *group =
        new QGroupBox(QStringLiteral("DESFire EV1 File Setting (these parameters is needed for auto-read mode)"));
    group->setObjectName(QStringLiteral("gb_EV_FileSetting"));
    fsAid_ = DecimalEdit("lbedt_EV_FSAID", "1");
    fsKeyNo_ = Numbers("cb_EV_FSKeyNo", 14);
    fsFileNo_ = Numbers("cb_EV_FSFileNo", 31);
    fsFileType_ = NamedList("cb_EV_FSFileType", kFileTypeItems, 0);
    fsComm_ = NamedList("cb_EV_FSComm", kCommItems, kEncryption);
    fsOffset_ = DecimalEdit("lbedt_EV_FSOffset", "0");
    fsLength_ = DecimalEdit("lbedt_EV_FSLength", "16");
    fsRecordSize_ = DecimalEdit("lbedt_EV_FSRecordSize", "0");
    auto *save = NamedButton("bu_EV_FSSave", "Save");
    MarkSettingsWriter(save);
    auto *grid = new QGridLayout(group);
    AddPairs(grid, 0,
             {{"AID(Dec)", fsAid_},
              {"Key No.", fsKeyNo_},
              {"File No.", fsFileNo_},
              {"File Type", fsFileType_},
              {"Communication", fsComm_},
              {"Offset", fsOffset_},
              {"Length", fsLength_},
              {"Record Size", fsRecordSize_}});
    grid->addWidget(save, 4, 0, 1, 4);
    connect(fsFileType_, &QComboBox::currentIndexChanged, this, &HighLevelTab::StoredFileTypeChanged);
    connect(save, &QPushButton::clicked, this, &HighLevelTab::FileSettingSaveClick);
    return group;
}

QWidget *HighLevelTab::CreateKeySettingGroup() {
    auto *group = NamedGroup(
        "gb_EV_KeySetting",
        QStringLiteral(
            "DESFire EV1 Key Setting (these parameters is needed for auto-read mode and High Level command)"));
    ksKeyIndex_ = Numbers("cb_EV_KSKeyIndex", 13);
    ksCrypto_ = NamedList("cb_EV_KSCrypto", kCryptoShortItems, kAes);
    ksKey_ = FilteredEdit("lbed_EV_KSKey", KeyFilter::Kind::Hex, 48, QString(48, QChar('0')));
    auto *save = NamedButton("bu_EV_KSSave", "Save");
    MarkSettingsWriter(save);
    auto *grid = new QGridLayout(group);
    AddPairs(grid, 0, {{"Key Index", ksKeyIndex_}, {"Crypto", ksCrypto_}});
    grid->addWidget(Caption("Key", ksKey_), 1, 0);
    grid->addWidget(ksKey_, 1, 1, 1, 3);
    grid->addWidget(save, 2, 0, 1, 4);
    connect(save, &QPushButton::clicked, this, &HighLevelTab::KeySettingSaveClick);
    return group;
}

QWidget *HighLevelTab::CreateCommandGroup() {
    auto *group = NamedGroup("gb_EV_HighLevel", QStringLiteral("High Level Commands"));
    cid_ = CidSpin("cs_EV_CIDHL");
    aid_ = DecimalEdit("lbedt_EV_HLAID", "1");
    keyIndex_ = Numbers("cb_EV_HLKeyIndex", 9);
    fileNo_ = Numbers("cb_EV_HLFileNo", 31);
    comm_ = NamedList("cb_EV_HLComm", kCommItems, kEncryption);
    fileType_ = new RadioGroup("rg_EV_HLFileType", QStringLiteral("File Type"), kFileTypeItems, 0, 3);
    offset_ = DecimalEdit("lbedt_EV_HLOffset", "0");
    length_ = DecimalEdit("lbedt_EV_HLLength", "16");
    recordSize_ = DecimalEdit("lbedt_EV_HLRecordSize", "0");
    data_ = FilteredEdit("lbedt_EV_HLData", KeyFilter::Kind::Hex, 2 * kReadBufferSize);
    value_ = DecimalEdit("lbedt_EV_HLValue", "");
    limitedCredit_ = NamedCheck("ch_EV_HLLimitedCredit", QStringLiteral("Limited Credit"));
    auto *grid = new QGridLayout(group);
    AddPairs(
        grid, 0,
        {{"CID", cid_}, {"AID(Dec)", aid_}, {"Key Index", keyIndex_}, {"File No.", fileNo_}, {"Communication", comm_}});
    grid->addWidget(fileType_, 3, 0, 1, 4);
    AddPairs(grid, 4, {{"Offset", offset_}, {"Length", length_}, {"Record Size", recordSize_}});
    grid->addWidget(Caption("Data", data_), 6, 0);
    grid->addWidget(data_, 6, 1, 1, 3);
    AddPairs(grid, 7, {{"Value", value_}});
    grid->addWidget(limitedCredit_, 7, 2, 1, 2);
    grid->addWidget(CreateCommandButtons(), 8, 0, 1, 4);
    connect(fileType_, &RadioGroup::indexChanged, this, &HighLevelTab::FileTypeChanged);
    return group;
}

QWidget *HighLevelTab::CreateCommandButtons() {
    auto *box = new QWidget;
    read_ = NamedButton("bu_EV_HLRead", "Read");
    write_ = NamedButton("bu_EV_HLWrite", "Write");
    credit_ = NamedButton("bu_EV_HLCredit", "Credit");
    debit_ = NamedButton("bu_EV_HLDebit", "Debit");
    getValue_ = NamedButton("bu_EV_HLGetValue", "GetValue");
    clearRecords_ = NamedButton("bu_EV_HLClearRecords", "Clear Records");
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (QPushButton *b : {read_, write_, clearRecords_, getValue_, credit_, debit_}) {
        grid->addWidget(b, i / 3, i % 3);
        ++i;
    }
    connect(read_, &QPushButton::clicked, this, &HighLevelTab::ReadClick);
    connect(write_, &QPushButton::clicked, this, &HighLevelTab::WriteClick);
    connect(credit_, &QPushButton::clicked, this, [this] { ValueClick(true); });
    connect(debit_, &QPushButton::clicked, this, [this] { ValueClick(false); });
    connect(getValue_, &QPushButton::clicked, this, &HighLevelTab::GetValueClick);
    connect(clearRecords_, &QPushButton::clicked, this, &HighLevelTab::ClearRecordsClick);
    return box;
}

QWidget *HighLevelTab::CreateAutoReadGroup() {
    auto *group = NamedGroup("gb_EV_AutoRead", QStringLiteral("Auto Read"));
    setWiegand_ = NamedCheck("ch_EV_SetWiegand", QStringLiteral("Set Wiegand"));
    autoRead_ = NamedButton("bu_EV_AutoRead", "Auto Read");
    stop_ = NamedButton("bu_EV_STOP", "STOP");
    stop_->setEnabled(false);
    auto *grid = new QGridLayout(group);
    grid->addWidget(setWiegand_, 0, 0);
    grid->addWidget(autoRead_, 0, 1);
    grid->addWidget(stop_, 0, 2);
    connect(autoRead_, &QPushButton::clicked, this, &HighLevelTab::AutoReadClick);
    connect(stop_, &QPushButton::clicked, this, &HighLevelTab::StopClick);
    return group;
}

void HighLevelTab::FileTypeChanged(int type) {
    const bool value = type == 2;
    const bool record = IsRecordType(type);
    for (QWidget *w : std::initializer_list<QWidget *>{offset_, length_, data_, read_, write_})
        w->setEnabled(!value);
    recordSize_->setEnabled(record);
    recordSize_->setText(record ? length_->text() : QStringLiteral("0"));
    clearRecords_->setEnabled(record);
    for (QWidget *w : std::initializer_list<QWidget *>{value_, limitedCredit_, getValue_, credit_, debit_})
        w->setEnabled(value);
}

void HighLevelTab::StoredFileTypeChanged(int type) {
    fsRecordSize_->setText(IsRecordType(type) ? fsLength_->text() : QStringLiteral("0"));
}

void HighLevelTab::FileSettingSaveClick() {
    for (const QLineEdit *e : {fsAid_, fsOffset_, fsLength_, fsRecordSize_}) {
        if (e->text().isEmpty())
            return;
    }
    InputReader in(bench_);
    const auto aid = static_cast<quint32>(in.Decimal(fsAid_, 0, 0xFFFFFF));
    const auto offset = static_cast<quint32>(in.Decimal(fsOffset_, 0, 0xFFFFFF));
    const auto length = static_cast<quint32>(in.Decimal(fsLength_, 0, 0xFFFFFF));
    const auto recordSize = static_cast<quint32>(in.Decimal(fsRecordSize_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    const int code = bench_.Api().MF_DFEV1_FileSetting(
        bench_.state.deviceAddress, aid, static_cast<quint8>(fsKeyNo_->currentIndex()),
        static_cast<quint8>(fsFileNo_->currentIndex()), static_cast<quint8>(fsFileType_->currentIndex()),
        static_cast<quint8>(CommCode(fsComm_->currentIndex())), offset, length, recordSize);
    bench_.LogStatus(code == 0 ? QStringLiteral("Call MF_DFEV1_FileSetting() OK! ")
                               : QStringLiteral("Call MF_DFEV1_FileSetting() Failed !"));
}

void HighLevelTab::KeySettingSaveClick() {
    if (ksKey_->text().size() < 48) {
        bench_.LogStatus(QStringLiteral("Error: length of Key must be 24 bytes!"));
        return;
    }
    InputReader in(bench_);
    const QByteArray key = in.HexPairs(ksKey_);
    if (!in.Ok())
        return;
    const int code = bench_.Api().MF_DFEV1_KeySetting(
        bench_.state.deviceAddress, static_cast<quint8>(ksKeyIndex_->currentIndex()),
        static_cast<quint8>(ksCrypto_->currentIndex()), reinterpret_cast<const quint8 *>(key.constData()));
    bench_.LogStatus(code == 0 ? QStringLiteral("Called MF_DFEV1_KeySetting() OK! ")
                               : QStringLiteral("Error: Called MF_DFEV1_KeySetting() Failed !"));
}

bool HighLevelTab::ReadTarget(InputReader &in, Target *t) {
    t->aid = static_cast<quint32>(in.Decimal(aid_, 0, 0xFFFFFF));
    t->cid = static_cast<quint8>(cid_->value());
    t->keyIndex = static_cast<quint8>(keyIndex_->currentIndex());
    t->fileNo = static_cast<quint8>(fileNo_->currentIndex());
    t->comm = static_cast<quint8>(CommCode(comm_->currentIndex()));
    return in.Ok();
}

void HighLevelTab::ReadClick() {
    InputReader in(bench_);
    Target t{};
    if (!ReadTarget(in, &t))
        return;
    const auto offset = static_cast<quint32>(in.Decimal(offset_, 0, 0xFFFFFF));
    const auto length = static_cast<quint32>(in.Decimal(length_, 0, 0xFFFFFF));
    const auto recordSize = static_cast<quint32>(in.Decimal(recordSize_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    const auto type = static_cast<quint8>(std::max(fileType_->Index(), 0));
    auto buffer = std::make_shared<ReadBuffer>();
    const int address = bench_.state.deviceAddress;
    ReaderApi &api = bench_.Api();
    longCall_.Run(
        [=, &api] {
            return api.MF_DFEV1HL_Read(address, t.cid, t.aid, t.keyIndex, t.fileNo, type, t.comm, offset, length,
                                       recordSize, buffer->data.data(), &buffer->count);
        },
        [this, buffer](int code) {
            if (ReportStopped(bench_, QStringLiteral("MF_DFEV1HL_Read"), code, *buffer))
                return;
            if (code != 0) {
                bench_.LogStatus(QStringLiteral("Error: Called MF_DFEV1HL_Read() Failed !"));
                return;
            }
            const int count = buffer->Count();
            bench_.LogStatus(QStringLiteral("Called MF_DFEV1HL_Read() OK! "));
            bench_.LogStatus(QString::number(count) + " bytes have read:");
            if (count != 0) {
                const QString hex = HexPairs(buffer->data.data(), count);
                bench_.LogStatus(hex);
                data_->setText(hex);
            }
        });
}

void HighLevelTab::WriteClick() {
    if (data_->text().isEmpty())
        return;
    if (data_->text().size() % 2 != 0)
        data_->setText(data_->text() + QChar('0'));
    InputReader in(bench_);
    Target t{};
    if (!ReadTarget(in, &t))
        return;
    const auto offset = static_cast<quint32>(in.Decimal(offset_, 0, 0xFFFFFF));
    const QByteArray bytes = in.HexPairs(data_);
    if (!in.Ok())
        return;
    const int code = bench_.Api().MF_DFEV1HL_Write(bench_.state.deviceAddress, t.cid, t.aid, t.keyIndex, t.fileNo,
                                                   static_cast<quint8>(std::max(fileType_->Index(), 0)), t.comm, offset,
                                                   static_cast<quint32>(bytes.size()),
                                                   reinterpret_cast<const quint8 *>(bytes.constData()));
    bench_.LogStatus(code == 0 ? QStringLiteral("Called MF_DFEV1HL_Write() OK! ")
                               : QStringLiteral("Error: Called MF_DFEV1HL_Write() Failed !"));
}

void HighLevelTab::ValueClick(bool credit) {
    if (value_->text().isEmpty())
        return;
    InputReader in(bench_);
    Target t{};
    const bool targetOk = ReadTarget(in, &t);
    const auto value = static_cast<int32_t>(in.Decimal(value_, 0, INT32_MAX));
    if (!targetOk || !in.Ok())
        return;
    auto &api = bench_.Api();
    const int address = bench_.state.deviceAddress;
    if (credit) {
        const int code = api.MF_DFEV1HL_Credit(address, t.cid, t.aid, t.keyIndex, t.fileNo, t.comm, value,
                                               limitedCredit_->isChecked() ? 1 : 0);
        bench_.LogStatus(code == 0 ? QStringLiteral("Called MF_DFEV1HL_Credit() OK! ")
                                   : QStringLiteral("Error: Called MF_DFEV1HL_Credit() Failed !"));
    } else {
        const int code = api.MF_DFEV1HL_Debit(address, t.cid, t.aid, t.keyIndex, t.fileNo, t.comm, value);
        bench_.LogStatus(code == 0 ? QStringLiteral("Called MF_DFEV1HL_Debit() OK! ")
                                   : QStringLiteral("Error: Called MF_DFEV1HL_Debit() Failed !"));
    }
}

void HighLevelTab::GetValueClick() {
    InputReader in(bench_);
    Target t{};
    if (!ReadTarget(in, &t))
        return;
    value_->clear();
    int32_t value = 0;
    const int code = bench_.Api().MF_DFEV1HL_GetValue(bench_.state.deviceAddress, t.cid, t.aid, t.keyIndex, t.fileNo,
                                                      t.comm, &value);
    if (code != 0) {
        bench_.LogStatus(QStringLiteral("Error: Called MF_DFEV1HL_GetValue() Failed !"));
        return;
    }
    value_->setText(QString::number(value));
    bench_.LogStatus(QStringLiteral("Called MF_DFEV1HL_GetValue() OK! "));
}

void HighLevelTab::ClearRecordsClick() {
    InputReader in(bench_);
    Target t{};
    if (!ReadTarget(in, &t))
        return;
    const int code = bench_.Api().MF_DFEV1HL_ClearReads(bench_.state.deviceAddress, t.cid, t.aid, t.keyIndex, t.fileNo);
    if (code != 0) {
        bench_.LogStatus(QStringLiteral("Error: Called MF_DFEV1HL_ClearReads() Failed !"));
        return;
    }
    value_->setText(QStringLiteral("0"));
    bench_.LogStatus(QStringLiteral("Called MF_DFEV1HL_ClearReads() OK! "));
}

void HighLevelTab::AutoReadClick() {
    if (setWiegand_->isChecked()) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Send Wiegand mcommand to reader"),
            QStringLiteral("You have selected \"Set Wiegand\" (Wiegand mcommand)to have reader work in auto-read "
                           "mode, are you sure?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            PlusAutoReadOutput(bench_).Send(bench_);
    }
    bench_.Api().AutoRead_Run();
    autoRead_->setEnabled(false);
    stop_->setEnabled(true);
}

void HighLevelTab::StopClick() {
    bench_.Api().AutoRead_Stop();
    autoRead_->setEnabled(true);
    stop_->setEnabled(false);
}

}  // namespace qxtool::desfire
