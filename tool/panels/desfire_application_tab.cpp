#include "desfire_application_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtEndian>

#include "desfire_form.h"
#include "workbench.h"

namespace qxtool::desfire {

namespace {

// Read, Write, Read & Write, Change: their captions and places in the access word.
const char *const kKeyCaptions[4] = {"Read Key", "Write Key", "Read & Write Key", "Change Key"};
constexpr int kKeyShifts[4] = {12, 8, 4, 0};

quint32 Le24(const quint8 *p) {
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

qint32 Le32(const quint8 *p) {
    return qFromLittleEndian<qint32>(p);
}

// Empty edits read as 0, and show it.
void ZeroIfEmpty(QLineEdit *edit) {
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
}

}  // namespace

ApplicationTab::ApplicationTab(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateListGroup(), 0, 0);
    grid->addWidget(CreateCreateGroup(), 1, 0);
    grid->addWidget(CreateSettingsGroup(), 0, 1, 2, 1);
    grid->setRowStretch(2, 1);
}

QWidget *ApplicationTab::CreateListGroup() {
    auto *group = NamedGroup("gb_EV_FileIDs", QStringLiteral("File IDs"));
    cidList_ = CidSpin("cs_EV_CIDFileIDs");
    fileIds_ = NamedCombo("cb_EV_FileIDs", false);
    auto *list = NamedButton("bu_EV_GetFileIDs", "GetFileIDs");
    auto *remove = NamedButton("bu_EV_DeleteFile", "DeleteFile");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidList_), 0, 0);
    grid->addWidget(cidList_, 0, 1);
    grid->addWidget(list, 0, 2);
    grid->addWidget(Caption("FileID", fileIds_), 1, 0);
    grid->addWidget(fileIds_, 1, 1);
    grid->addWidget(remove, 1, 2);
    connect(list, &QPushButton::clicked, this, &ApplicationTab::GetFileIdsClick);
    connect(remove, &QPushButton::clicked, this, &ApplicationTab::DeleteFileClick);
    return group;
}

QWidget *ApplicationTab::CreateCreateGroup() {
    auto *group = NamedGroup("gb_EV_CreateFile", QStringLiteral("Create File"));
    cidCreate_ = CidSpin("cs_EV_CIDCreateFile");
    createFileNo_ = DecimalEdit("lbedt_EV_CreateFileID", "0", 2);
    createComm_ =
        new RadioGroup("rg_EV_CreateComm", QStringLiteral("Communication Settings"), kCommItems, kEncryption, 3);
    const char *const keyNames[4] = {"lbedt_EV_ReadKey", "lbedt_EV_WriteKey", "lbedt_EV_RWKey", "lbedt_EV_ChangeKey"};
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidCreate_), 0, 0);
    grid->addWidget(cidCreate_, 0, 1);
    grid->addWidget(Caption("FileID(0-31)", createFileNo_), 0, 2);
    grid->addWidget(createFileNo_, 0, 3);
    grid->addWidget(createComm_, 1, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        createKeys_[i] = DecimalEdit(keyNames[i], "00", 2);
        grid->addWidget(Caption(kKeyCaptions[i], createKeys_[i]), 2 + i / 2, (i % 2) * 2);
        grid->addWidget(createKeys_[i], 2 + i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Parameter in range from 0 to 15")), 4, 0, 1, 4);

    dataType_ = new RadioGroup("rg_EV_DataFileType", QStringLiteral("File Type"),
                               {QStringLiteral("standard data"), QStringLiteral("backup data")}, 0, 2);
    fileSize_ = DecimalEdit("lbedt_EV_FileSize", "128", 8);
    auto *createData = NamedButton("bu_EV_CreateDataFile", "CreateDataFile");
    grid->addWidget(dataType_, 5, 0, 1, 2);
    grid->addWidget(Caption("File Size", fileSize_), 5, 2);
    grid->addWidget(fileSize_, 5, 3);
    grid->addWidget(createData, 6, 0, 1, 4);

    lower_ = NamedEdit("lbedt_EV_LowerLimit", QStringLiteral("-2147483648"), 11);
    upper_ = NamedEdit("lbedt_EV_UpperLimit", QStringLiteral("2147483647"), 11);
    initValue_ = NamedEdit("lbedt_EV_InitValue", QStringLiteral("1"), 11);
    createLimited_ = NamedCheck("ch_EV_CreateLimitedCredit", QStringLiteral("Limited Credit"));
    auto *createValue = NamedButton("bu_EV_CreateValueFile", "CreateValueFile");
    grid->addWidget(Caption("Lower Limit", lower_), 7, 0);
    grid->addWidget(lower_, 7, 1);
    grid->addWidget(Caption("Upper Limit", upper_), 7, 2);
    grid->addWidget(upper_, 7, 3);
    grid->addWidget(Caption("Value", initValue_), 8, 0);
    grid->addWidget(initValue_, 8, 1);
    grid->addWidget(createLimited_, 8, 2, 1, 2);
    grid->addWidget(createValue, 9, 0, 1, 4);

    recordType_ = new RadioGroup("rg_EV_RecordFileType", QStringLiteral("File Type"),
                                 {QStringLiteral("linear record"), QStringLiteral("cyclic record")}, 0, 2);
    recordSize_ = DecimalEdit("lbedt_EV_CreateRecordSize", "16", 8);
    maxRecords_ = DecimalEdit("lbedt_EV_CreateMaxRecords", "8", 8);
    auto *createRecord = NamedButton("bu_EV_CreateRecordFile", "CreateRecordFile");
    grid->addWidget(recordType_, 10, 0, 1, 4);
    grid->addWidget(Caption("Record Size", recordSize_), 11, 0);
    grid->addWidget(recordSize_, 11, 1);
    grid->addWidget(Caption("Max Number of Records", maxRecords_), 11, 2);
    grid->addWidget(maxRecords_, 11, 3);
    grid->addWidget(createRecord, 12, 0, 1, 4);
    connect(createData, &QPushButton::clicked, this, &ApplicationTab::CreateDataFileClick);
    connect(createValue, &QPushButton::clicked, this, &ApplicationTab::CreateValueFileClick);
    connect(createRecord, &QPushButton::clicked, this, &ApplicationTab::CreateRecordFileClick);
    return group;
}

QWidget *ApplicationTab::CreateSettingsGroup() {
    auto *group = NamedGroup("gb_EV_FileSettings", QStringLiteral("File Settings"));
    cidSettings_ = CidSpin("cs_EV_CIDFileSettings");
    settingsFileNo_ = DecimalEdit("lbedt_EV_SettingsFileID", "0", 2);
    settingsType_ = new RadioGroup("rg_EV_SettingsFileType", QStringLiteral("File Type"), kFileTypeItems, -1, 2);
    settingsType_->setEnabled(false);  // shows the card's answer only
    settingsComm_ = new RadioGroup("rg_EV_SettingsComm", QStringLiteral("Communication Settings"), kCommItems, -1, 3);
    const char *const keyNames[4] = {"lbedt_EV_SetReadKey", "lbedt_EV_SetWriteKey", "lbedt_EV_SetRWKey",
                                     "lbedt_EV_SetChangeKey"};
    plainSent_ = NamedCheck("ch_EV_PlainDataSent", QStringLiteral("Plain Data Sent"));
    auto *get = NamedButton("bu_EV_GetFileSettings", "GetFileSettings");
    auto *change = NamedButton("bu_EV_ChangeFileSettings", "ChangeFileSettings");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidSettings_), 0, 0);
    grid->addWidget(cidSettings_, 0, 1);
    grid->addWidget(Caption("FileID(0-31)", settingsFileNo_), 0, 2);
    grid->addWidget(settingsFileNo_, 0, 3);
    grid->addWidget(settingsType_, 1, 0, 1, 4);
    grid->addWidget(settingsComm_, 2, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        settingsKeys_[i] = DecimalEdit(keyNames[i], "", 2);
        grid->addWidget(Caption(kKeyCaptions[i], settingsKeys_[i]), 3 + i / 2, (i % 2) * 2);
        grid->addWidget(settingsKeys_[i], 3 + i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("Parameter in range from 0 to 15")), 5, 0, 1, 4);
    grid->addWidget(CreateSettingsValues(), 6, 0, 1, 4);
    grid->addWidget(plainSent_, 7, 0, 1, 2);
    grid->addWidget(get, 8, 0, 1, 2);
    grid->addWidget(change, 8, 2, 1, 2);
    connect(get, &QPushButton::clicked, this, &ApplicationTab::GetFileSettingsClick);
    connect(change, &QPushButton::clicked, this, &ApplicationTab::ChangeFileSettingsClick);
    return group;
}

QWidget *ApplicationTab::CreateSettingsValues() {
    auto *box = new QWidget;
    infoSize_ = NamedEdit("lbedt_EV_FileSizeInfo", QStringLiteral(""), 11);
    infoLow_ = NamedEdit("lbedt_EV_Low", QStringLiteral(""), 11);
    infoUpper_ = NamedEdit("lbedt_EV_Upper", QStringLiteral(""), 11);
    infoLimitedValue_ = NamedEdit("lbedt_EV_LimitedValue", QStringLiteral(""), 11);
    infoLimited_ = NamedCheck("ch_EV_SettingsLimitedCredit", QStringLiteral("Limited Credit"));
    infoRecordSize_ = NamedEdit("lbedt_EV_SetRecordSize", QStringLiteral(""), 11);
    infoMaxRecords_ = NamedEdit("lbedt_EV_SetMaxRecords", QStringLiteral(""), 11);
    infoCurRecords_ = NamedEdit("lbedt_EV_SetCurRecords", QStringLiteral(""), 11);
    const struct {
        const char *caption;
        QWidget *edit;
    } rows[] = {{"FileSize(Byte)", infoSize_},
                {"Low", infoLow_},
                {"Upper", infoUpper_},
                {"Limited Value", infoLimitedValue_},
                {"Record Size", infoRecordSize_},
                {"Max Number of Records", infoMaxRecords_},
                {"Current Number of Records", infoCurRecords_}};
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const auto &r : rows) {
        grid->addWidget(Caption(r.caption, r.edit), i / 2, (i % 2) * 2);
        grid->addWidget(r.edit, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    grid->addWidget(infoLimited_, i / 2, (i % 2) * 2, 1, 2);
    return box;
}

void ApplicationTab::GetFileIdsClick() {
    fileIds_->clear();
    quint8 ids[32];
    std::fill_n(ids, 32, 0xFF);
    int32_t count = 0;
    const int code = bench_.Api().MF_DFEV1_GetFileIDs(bench_.state.deviceAddress,
                                                      static_cast<quint8>(cidList_->value()), ids, &count);
    if (code != 0) {
        Report(bench_, QStringLiteral("***MF_DFEV1_GetFileIDs Failed "));
        return;
    }
    QStringList details{QStringLiteral("      Active FileIDs:")};
    for (int i = 0; i < std::clamp(count, 0, 32); ++i) {
        fileIds_->addItem(QString::number(ids[i]));
        details << "      " + QString::number(ids[i]);
    }
    if (fileIds_->count() == 0)
        details << QStringLiteral("      No Active FileID");
    else
        fileIds_->setCurrentIndex(0);
    Report(bench_, QStringLiteral("MF_DFEV1_GetFileIDs OK "), details);
}

void ApplicationTab::DeleteFileClick() {
    if (fileIds_->currentIndex() < 0)
        return;
    const auto fileNo = static_cast<quint8>(fileIds_->currentText().toUInt());
    const int code =
        bench_.Api().MF_DFEV1_DeleteFile(bench_.state.deviceAddress, static_cast<quint8>(cidList_->value()), fileNo);
    Report(bench_,
           code == 0 ? QStringLiteral("MF_DFEV1_DeleteFile OK ") : QStringLiteral("***MF_DFEV1_DeleteFile Failed"));
}

bool ApplicationTab::ReadCreateInputs(InputReader &in, quint8 *fileNo, quint16 *access) {
    ZeroIfEmpty(createFileNo_);
    *fileNo = static_cast<quint8>(in.Decimal(createFileNo_, 0, 31));
    *access = 0;
    for (int i = 0; i < 4; ++i) {
        ZeroIfEmpty(createKeys_[i]);
        *access |= static_cast<quint16>(in.Decimal(createKeys_[i], 0, 15) << kKeyShifts[i]);
    }
    return in.Ok();
}

void ApplicationTab::CreateDataFileClick() {
    InputReader in(bench_);
    quint8 fileNo = 0;
    quint16 access = 0;
    if (!ReadCreateInputs(in, &fileNo, &access))
        return;
    const auto size = static_cast<quint32>(in.Decimal(fileSize_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    const int code =
        bench_.Api().MF_DFEV1_CreateDataFile(bench_.state.deviceAddress, static_cast<quint8>(cidCreate_->value()),
                                             fileNo, static_cast<quint8>(std::max(dataType_->Index(), 0)),
                                             static_cast<quint8>(CommCode(createComm_->Index())), access, size);
    Report(bench_, code == 0 ? QStringLiteral("MF_DFEV1_CreateDataFile <standard> OK ")
                             : QStringLiteral("***MF_DFEV1_CreateDataFile <standard> Failed"));
}

void ApplicationTab::CreateValueFileClick() {
    InputReader in(bench_);
    quint8 fileNo = 0;
    quint16 access = 0;
    if (!ReadCreateInputs(in, &fileNo, &access))
        return;
    const auto lower = static_cast<qint32>(in.Decimal(lower_, INT32_MIN, INT32_MAX));
    const auto upper = static_cast<qint32>(in.Decimal(upper_, INT32_MIN, INT32_MAX));
    const auto value = static_cast<qint32>(in.Decimal(initValue_, INT32_MIN, INT32_MAX));
    if (!in.Ok())
        return;
    const int code =
        bench_.Api().MF_DFEV1_CreateValueFile(bench_.state.deviceAddress, static_cast<quint8>(cidCreate_->value()),
                                              fileNo, static_cast<quint8>(CommCode(createComm_->Index())), access,
                                              lower, upper, value, createLimited_->isChecked() ? 1 : 0);
    Report(bench_, code == 0 ? QStringLiteral("MF_DFEV1_CreateValueFile OK ")
                             : QStringLiteral("***MF_DFEV1_CreateValueFile Failed"));
}

void ApplicationTab::CreateRecordFileClick() {
    InputReader in(bench_);
    quint8 fileNo = 0;
    quint16 access = 0;
    if (!ReadCreateInputs(in, &fileNo, &access))
        return;
    const auto size = static_cast<quint32>(in.Decimal(recordSize_, 0, 0xFFFFFF));
    const auto records = static_cast<quint32>(in.Decimal(maxRecords_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    const int code = bench_.Api().MF_DFEV1_CreateRecordFile(
        bench_.state.deviceAddress, static_cast<quint8>(cidCreate_->value()), fileNo,
        static_cast<quint8>(std::max(recordType_->Index(), 0)), static_cast<quint8>(CommCode(createComm_->Index())),
        access, size, records);
    Report(bench_, code == 0 ? QStringLiteral("MF_DFEV1_CreateRecordFile OK ")
                             : QStringLiteral("***MF_DFEV1_CreateRecordFile Failed"));
}

void ApplicationTab::GetFileSettingsClick() {
    if (settingsFileNo_->text().isEmpty())
        return;
    InputReader in(bench_);
    const auto fileNo = static_cast<quint8>(in.Decimal(settingsFileNo_, 0, 31));
    if (!in.Ok())
        return;
    settingsType_->SetIndex(-1);
    settingsComm_->SetIndex(-1);
    for (QLineEdit *e : settingsKeys_)
        e->clear();
    quint8 reply[kReplyBufferSize] = {};
    const int code = bench_.Api().MF_DFEV1_GetFileSettings(bench_.state.deviceAddress,
                                                           static_cast<quint8>(cidSettings_->value()), fileNo, reply);
    if (code != 0) {
        Report(bench_, QStringLiteral("***MF_DFEV1_GetFileSettings Failed"));
        return;
    }
    Report(bench_, QStringLiteral("MF_DFEV1_GetFileSettings OK "), ShowFileSettings(reply));
}

QStringList ApplicationTab::ShowFileSettings(const quint8 *r) {
    const int type = r[0];
    if (type > 4)
        return {QStringLiteral("      File Type: Error")};
    settingsType_->SetIndex(type);
    QStringList d{"      File Type: " + kFileTypeItems[type] + " File"};
    const int comm = CommIndex(r[1]);
    if (comm < 0) {
        d << QStringLiteral("      Communication Settings: Error");
        return d;
    }
    settingsComm_->SetIndex(comm);
    d << "      Communication Settings: " + kCommItems[comm] << QStringLiteral("      File Access Rights: ");
    const int keys[4] = {r[3] >> 4, r[3] & 0x0F, r[2] >> 4, r[2] & 0x0F};  // Read, Write, Read & Write, Change
    const char *const labels[4] = {
        "          Read Key: ", "          Write Key: ", "          Read & Write Key: ", "          Change Key Key: "};
    for (int i = 0; i < 4; ++i) {
        settingsKeys_[i]->setText(QString::number(keys[i]));
        d << QString::fromLatin1(labels[i]) + QString::number(keys[i]);
    }
    if (type <= 1) {
        infoSize_->setText(QString::number(Le24(r + 4)));
        d << "      File Size: " + infoSize_->text();
    } else if (type == 2) {
        infoLow_->setText(QString::number(Le32(r + 4)));
        infoUpper_->setText(QString::number(Le32(r + 8)));
        infoLimitedValue_->setText(QString::number(Le32(r + 12)));
        infoLimited_->setChecked(r[16] != 0);
        d << "      Low: " + infoLow_->text() << "      Upper: " + infoUpper_->text()
          << "      Limited Value: " + infoLimitedValue_->text()
          << (r[16] ? QStringLiteral("      Limited Credit: Yes") : QStringLiteral("      Limited Credit: No"));
    } else {
        infoRecordSize_->setText(QString::number(Le24(r + 4)));
        infoMaxRecords_->setText(QString::number(Le24(r + 7)));
        infoCurRecords_->setText(QString::number(Le24(r + 10)));
        d << "      Record Size: " + infoRecordSize_->text()
          << "      Max Number of Records: " + infoMaxRecords_->text()
          << "      Current Number of Records: " + infoCurRecords_->text();
    }
    return d;
}

void ApplicationTab::ChangeFileSettingsClick() {
    if (settingsComm_->Index() < 0)
        return;
    InputReader in(bench_);
    ZeroIfEmpty(settingsFileNo_);
    const auto fileNo = static_cast<quint8>(in.Decimal(settingsFileNo_, 0, 31));
    quint16 access = 0;
    for (int i = 0; i < 4; ++i) {
        ZeroIfEmpty(settingsKeys_[i]);
        access |= static_cast<quint16>(in.Decimal(settingsKeys_[i], 0, 15) << kKeyShifts[i]);
    }
    if (!in.Ok())
        return;
    const int code = bench_.Api().MF_DFEV1_ChangeFileSettings(
        bench_.state.deviceAddress, static_cast<quint8>(cidSettings_->value()), fileNo,
        static_cast<quint8>(CommCode(settingsComm_->Index())), access, plainSent_->isChecked() ? 1 : 0);
    Report(bench_, code == 0 ? QStringLiteral("MF_DFEV1_ChangeFileSettings OK ")
                             : QStringLiteral("***MF_DFEV1_ChangeFileSettings Failed"));
}

}  // namespace qxtool::desfire
