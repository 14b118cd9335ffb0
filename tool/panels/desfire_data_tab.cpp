#include "desfire_data_tab.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <memory>
#include <vector>

#include "background_call.h"
#include "desfire_form.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool::desfire {

namespace {}  // namespace

DataTab::DataTab(Workbench &bench, BackgroundCall &longCall, QWidget *parent)
    : QWidget(parent), bench_(bench), longCall_(longCall) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateDataGroup(), 0, 0);
    grid->addWidget(CreateValueGroup(), 1, 0);
    grid->addWidget(CreateRecordGroup(), 0, 1);
    grid->addWidget(CreateTransactionGroup(), 1, 1);
    grid->setRowStretch(2, 1);
}

DataTab::FileInputs DataTab::CreateFileInputs(const char *prefix, const char *fileNo, QGridLayout *grid) {
    const QByteArray p(prefix);
    FileInputs f;
    f.cid = CidSpin("cs_EV_CID" + p);
    f.fileNo = FilteredEdit("lbedt_EV_" + p + "FileNo", KeyFilter::Kind::Decimal, 2, QString::fromLatin1(fileNo));
    f.comm =
        new RadioGroup("rg_EV_" + p + "Comm", QStringLiteral("Communication Settings"), kCommItems, kEncryption, 3);
    grid->addWidget(Caption("CID", f.cid), 0, 0);
    grid->addWidget(f.cid, 0, 1);
    grid->addWidget(Caption("FileNo", f.fileNo), 0, 2);
    grid->addWidget(f.fileNo, 0, 3);
    grid->addWidget(f.comm, 1, 0, 1, 4);
    return f;
}

QWidget *DataTab::CreateDataGroup() {
    auto *group = NamedGroup("gb_EV_DataFile", QStringLiteral("Standard / Backup Data File"));
    auto *grid = new QGridLayout(group);
    data_ = CreateFileInputs("Data", "0", grid);
    dataOffset_ = DecimalEdit("lbedt_EV_DataOffset", "0");
    dataLength_ = DecimalEdit("lbedt_EV_DataLength", "32");
    dataText_ = FilteredEdit("lbedt_EV_Data", KeyFilter::Kind::Hex, 2 * kReadBufferSize);
    auto *read = NamedButton("bu_EV_ReadData", "ReadData");
    auto *write = NamedButton("bu_EV_WriteData", "WriteData");
    grid->addWidget(Caption("Offset", dataOffset_), 2, 0);
    grid->addWidget(dataOffset_, 2, 1);
    grid->addWidget(Caption("Length", dataLength_), 2, 2);
    grid->addWidget(dataLength_, 2, 3);
    grid->addWidget(Caption("Data", dataText_), 3, 0);
    grid->addWidget(dataText_, 3, 1, 1, 3);
    grid->addWidget(read, 4, 0, 1, 2);
    grid->addWidget(write, 4, 2, 1, 2);
    connect(read, &QPushButton::clicked, this, &DataTab::ReadDataClick);
    connect(write, &QPushButton::clicked, this, &DataTab::WriteDataClick);
    return group;
}

QWidget *DataTab::CreateValueGroup() {
    auto *group = NamedGroup("gb_EV_ValueFile", QStringLiteral("Value File"));
    auto *grid = new QGridLayout(group);
    value_ = CreateFileInputs("Value", "1", grid);
    valueText_ = NamedEdit("lbedt_EV_Value");
    MarkReadOnly(valueText_);
    increment_ = DecimalEdit("lbedt_EV_Increment", "1");
    decrement_ = DecimalEdit("lbedt_EV_Decrement", "1");
    auto *get = NamedButton("bu_EV_GetValue", "GetValue");
    auto *credit = NamedButton("bu_EV_Credit", "Credit");
    auto *limited = NamedButton("bu_EV_LimitedCredit", "LimitedCredit");
    auto *debit = NamedButton("bu_EV_Debit", "Debit");
    grid->addWidget(Caption("Value", valueText_), 2, 0);
    grid->addWidget(valueText_, 2, 1);
    grid->addWidget(get, 2, 2, 1, 2);
    grid->addWidget(Caption("Increment", increment_), 3, 0);
    grid->addWidget(increment_, 3, 1);
    grid->addWidget(credit, 3, 2);
    grid->addWidget(limited, 3, 3);
    grid->addWidget(Caption("Decrement", decrement_), 4, 0);
    grid->addWidget(decrement_, 4, 1);
    grid->addWidget(debit, 4, 2);
    connect(get, &QPushButton::clicked, this, &DataTab::GetValueClick);
    connect(credit, &QPushButton::clicked, this, [this] { ChangeValueClick(0); });
    connect(limited, &QPushButton::clicked, this, [this] { ChangeValueClick(1); });
    connect(debit, &QPushButton::clicked, this, [this] { ChangeValueClick(2); });
    return group;
}

QWidget *DataTab::CreateRecordGroup() {
    auto *group = NamedGroup("gb_EV_RecordFile", QStringLiteral("Linear / Cyclic Record File"));
    auto *grid = new QGridLayout(group);
    record_ = CreateFileInputs("Record", "2", grid);
    recordOffset_ = DecimalEdit("lbedt_EV_RecordOffset", "0");
    recordNumber_ = DecimalEdit("lbedt_EV_RecordNumber", "0");
    recordSize_ = DecimalEdit("lbedt_EV_RecordSize", "16");
    recordLength_ = DecimalEdit("lbedt_EV_RecordLength", "0");
    recordText_ = FilteredEdit("lbedt_EV_RecordData", KeyFilter::Kind::Hex, 2 * kReadBufferSize);
    auto *read = NamedButton("bu_EV_ReadRecord", "ReadRecord");
    auto *write = NamedButton("bu_EV_WriteRecord", "WriteRecord");
    auto *clear = NamedButton("bu_EV_ClearRecordFile", "ClearRecordFile");
    grid->addWidget(Caption("Offset", recordOffset_), 2, 0);
    grid->addWidget(recordOffset_, 2, 1);
    grid->addWidget(Caption("Record Number", recordNumber_), 2, 2);
    grid->addWidget(recordNumber_, 2, 3);
    grid->addWidget(Caption("Record Size", recordSize_), 3, 0);
    grid->addWidget(recordSize_, 3, 1);
    grid->addWidget(Caption("Data Length", recordLength_), 3, 2);
    grid->addWidget(recordLength_, 3, 3);
    grid->addWidget(Caption("Data", recordText_), 4, 0);
    grid->addWidget(recordText_, 4, 1, 1, 3);
    grid->addWidget(read, 5, 0);
    grid->addWidget(write, 5, 1);
    grid->addWidget(clear, 5, 2, 1, 2);
    connect(read, &QPushButton::clicked, this, &DataTab::ReadRecordClick);
    connect(write, &QPushButton::clicked, this, &DataTab::WriteRecordClick);
    connect(clear, &QPushButton::clicked, this, &DataTab::ClearRecordFileClick);
    return group;
}

QWidget *DataTab::CreateTransactionGroup() {
    auto *group = NamedGroup("gb_EV_Transaction", QStringLiteral("Transaction"));
    cidCommit_ = CidSpin("cs_EV_CIDCommit");
    cidAbort_ = CidSpin("cs_EV_CIDAbort");
    auto *commit = NamedButton("bu_EV_CommitTransaction", "CommitTransaction");
    auto *abort = NamedButton("bu_EV_AbortTransaction", "AbortTransaction");
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption("CID", cidCommit_), 0, 0);
    grid->addWidget(cidCommit_, 0, 1);
    grid->addWidget(commit, 0, 2);
    grid->addWidget(Caption("CID", cidAbort_), 1, 0);
    grid->addWidget(cidAbort_, 1, 1);
    grid->addWidget(abort, 1, 2);
    connect(commit, &QPushButton::clicked, this, [this] { TransactionClick(true); });
    connect(abort, &QPushButton::clicked, this, [this] { TransactionClick(false); });
    return group;
}

// The length edit goes to "0" first, so ReadData reads the whole file (from the offset), whatever an
// earlier WriteData left there.
void DataTab::ReadDataClick() {
    InputReader in(bench_);
    const auto fileNo = static_cast<quint8>(in.Decimal(data_.fileNo, 0, 31));
    const auto offset = static_cast<quint32>(in.Decimal(dataOffset_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    dataLength_->setText(QStringLiteral("0"));
    dataText_->clear();
    const quint32 length = 0;
    auto buffer = std::make_shared<ReadBuffer>();
    const int address = bench_.state.deviceAddress;
    const auto cid = static_cast<quint8>(data_.cid->value());
    const auto comm = static_cast<quint8>(CommCode(data_.comm->Index()));
    ReaderApi &api = bench_.Api();
    longCall_.Run(
        [=, &api] {
            return api.MF_DFEV1_ReadData(address, cid, fileNo, comm, offset, length, buffer->data.data(),
                                         &buffer->count);
        },
        [this, buffer](int code) {
            if (ReportStopped(bench_, QStringLiteral("MF_DFEV1_ReadData"), code, *buffer))
                return;
            if (code != 0) {
                Report(bench_, QStringLiteral("***DesFire card MF_DFEV1_ReadData Failed"));
                return;
            }
            dataText_->setText(HexPairs(buffer->data.data(), buffer->Count()));
            dataLength_->setText(QString::number(buffer->Count()));
            Report(bench_, QStringLiteral("DesFire Card MF_DFEV1_ReadData OK "),
                   {"      Data Length: " + QString::number(buffer->Count()),
                    "      Data : " + HexPairs(buffer->data.data(), buffer->Count())});
        });
}

void DataTab::Write(const FileInputs &file, QLineEdit *offsetEdit, QLineEdit *lengthEdit, QLineEdit *dataEdit,
                    bool record) {
    if (dataEdit->text().size() % 2 != 0)
        return;
    InputReader in(bench_);
    const auto fileNo = static_cast<quint8>(in.Decimal(file.fileNo, 0, 31));
    const auto offset = static_cast<quint32>(in.Decimal(offsetEdit, 0, 0xFFFFFF));
    const QByteArray bytes = in.HexPairs(dataEdit);
    if (!in.Ok())
        return;
    lengthEdit->setText(QString::number(bytes.size()));
    auto &api = bench_.Api();
    const auto cid = static_cast<quint8>(file.cid->value());
    const auto comm = static_cast<quint8>(CommCode(file.comm->Index()));
    const auto *payload = reinterpret_cast<const quint8 *>(bytes.constData());
    const auto length = static_cast<quint32>(bytes.size());
    const int address = bench_.state.deviceAddress;
    const int code = record ? api.MF_DFEV1_WriteRecord(address, cid, fileNo, comm, offset, length, payload)
                            : api.MF_DFEV1_WriteData(address, cid, fileNo, comm, offset, length, payload);
    if (record)
        Report(bench_, code == 0 ? QStringLiteral("MF_DFEV1_WriteRecord OK!")
                                 : QStringLiteral("***MF_DFEV1_WriteRecord Failed"));
    else
        Report(bench_, code == 0 ? QStringLiteral("DesFire Card MF_DFEV1_WriteData OK ")
                                 : QStringLiteral("***DesFire card MF_DFEV1_WriteData Failed"));
}

void DataTab::WriteDataClick() {
    Write(data_, dataOffset_, dataLength_, dataText_, false);
}

void DataTab::GetValueClick() {
    InputReader in(bench_);
    const auto fileNo = static_cast<quint8>(in.Decimal(value_.fileNo, 0, 31));
    if (!in.Ok())
        return;
    valueText_->clear();
    int32_t value = 0;
    const int code =
        bench_.Api().MF_DFEV1_GetValue(bench_.state.deviceAddress, static_cast<quint8>(value_.cid->value()), fileNo,
                                       static_cast<quint8>(CommCode(value_.comm->Index())), &value);
    if (code != 0) {
        Report(bench_, QStringLiteral("***MF_DFEV1_GetValue Failed"));
        return;
    }
    valueText_->setText(QString::number(value));
    Report(bench_, QStringLiteral("MF_DFEV1_GetValue OK !"), {"      The value is:" + QString::number(value)});
}

void DataTab::ChangeValueClick(int kind) {
    static const char *const kNames[3] = {"MF_DFEV1_Credit", "MF_DFEV1_LimitedCredit", "MF_DFEV1_Debit"};
    InputReader in(bench_);
    const auto fileNo = static_cast<quint8>(in.Decimal(value_.fileNo, 0, 31));
    const auto amount = static_cast<int32_t>(in.Decimal(kind == 2 ? decrement_ : increment_, 0, INT32_MAX));
    if (!in.Ok())
        return;
    auto &api = bench_.Api();
    const int address = bench_.state.deviceAddress;
    const auto cid = static_cast<quint8>(value_.cid->value());
    const auto comm = static_cast<quint8>(CommCode(value_.comm->Index()));
    const int code = kind == 0   ? api.MF_DFEV1_Credit(address, cid, fileNo, comm, amount)
                     : kind == 1 ? api.MF_DFEV1_LimitedCredit(address, cid, fileNo, comm, amount)
                                 : api.MF_DFEV1_Debit(address, cid, fileNo, comm, amount);
    const QString name = QString::fromLatin1(kNames[kind]);
    Report(bench_, code == 0 ? name + " OK " : "***" + name + " Failed");
}

void DataTab::ReadRecordClick() {
    InputReader in(bench_);
    const auto fileNo = static_cast<quint8>(in.Decimal(record_.fileNo, 0, 31));
    const auto offset = static_cast<quint32>(in.Decimal(recordOffset_, 0, 0xFFFFFF));
    const auto records = static_cast<quint32>(in.Decimal(recordNumber_, 0, 0xFFFFFF));
    const auto size = static_cast<quint32>(in.Decimal(recordSize_, 0, 0xFFFFFF));
    if (!in.Ok())
        return;
    recordLength_->setText(QStringLiteral("0"));
    recordText_->clear();
    auto buffer = std::make_shared<ReadBuffer>();
    const int address = bench_.state.deviceAddress;
    const auto cid = static_cast<quint8>(record_.cid->value());
    const auto comm = static_cast<quint8>(CommCode(record_.comm->Index()));
    ReaderApi &api = bench_.Api();
    longCall_.Run(
        [=, &api] {
            return api.MF_DFEV1_ReadRecord(address, cid, fileNo, comm, offset, records, size, buffer->data.data(),
                                           &buffer->count);
        },
        [this, buffer, records](int code) {
            if (ReportStopped(bench_, QStringLiteral("MF_DFEV1_ReadRecord"), code, *buffer))
                return;
            if (code != 0) {
                Report(bench_, QStringLiteral("***MF_DFEV1_ReadRecord Failed"));
                return;
            }
            recordText_->setText(HexPairs(buffer->data.data(), buffer->Count()));
            if (records == 0)
                recordLength_->setText(QString::number(buffer->Count()));
            Report(bench_, QStringLiteral("MF_DFEV1_ReadRecord OK "),
                   {"      Data Length: " + QString::number(buffer->Count()),
                    "      Data : " + HexPairs(buffer->data.data(), buffer->Count())});
        });
}

void DataTab::WriteRecordClick() {
    Write(record_, recordOffset_, recordLength_, recordText_, true);
}

void DataTab::ClearRecordFileClick() {
    if (record_.fileNo->text().isEmpty())
        return;
    InputReader in(bench_);
    const auto fileNo = static_cast<quint8>(in.Decimal(record_.fileNo, 0, 31));
    if (!in.Ok())
        return;
    const int code = bench_.Api().MF_DFEV1_ClearRecordFile(bench_.state.deviceAddress,
                                                           static_cast<quint8>(record_.cid->value()), fileNo);
    Report(bench_, code == 0 ? QStringLiteral("MF_DFEV1_ClearRecordFile OK ")
                             : QStringLiteral("***MF_DFEV1_ClearRecordFile Failed"));
}

void DataTab::TransactionClick(bool commit) {
    auto &api = bench_.Api();
    const int address = bench_.state.deviceAddress;
    const int code = commit ? api.MF_DFEV1_CommitTransaction(address, static_cast<quint8>(cidCommit_->value()))
                            : api.MF_DFEV1_AbortTransaction(address, static_cast<quint8>(cidAbort_->value()));
    const QString name =
        commit ? QStringLiteral("MF_DFEV1_CommitTransaction") : QStringLiteral("MF_DFEV1_AbortTransaction");
    Report(bench_, code == 0 ? name + " OK " : "***" + name + " Failed");
}

}  // namespace qxtool::desfire
