// Sub-page "5: Data Manipulation " of the DESFire EV1 page: data files (read,
// write), value files (get, credit, limited credit, debit), record files
// (read, write, clear), and commit or abort of the transaction.
#pragma once

#include <QWidget>

class QGridLayout;
class QLineEdit;
class QSpinBox;

namespace qxtool {

class BackgroundCall;
class Workbench;

namespace desfire {

class InputReader;
class RadioGroup;

class DataTab : public QWidget {
    Q_OBJECT
public:
    DataTab(Workbench &bench, BackgroundCall &longCall, QWidget *parent = nullptr);

private slots:
    void ReadDataClick();
    void WriteDataClick();
    void GetValueClick();
    void ChangeValueClick(int kind);  // 0 credit, 1 limited credit, 2 debit
    void ReadRecordClick();
    void WriteRecordClick();
    void ClearRecordFileClick();
    void TransactionClick(bool commit);

private:
    // One group's CID, file number and communication radio group.
    struct FileInputs {
        QSpinBox *cid;
        QLineEdit *fileNo;
        RadioGroup *comm;
    };
    QWidget *CreateDataGroup();
    QWidget *CreateValueGroup();
    QWidget *CreateRecordGroup();
    QWidget *CreateTransactionGroup();
    FileInputs CreateFileInputs(const char *prefix, const char *fileNo, QGridLayout *grid);
    // Writes data or a record: shared by WriteData and WriteRecord.
    void Write(const FileInputs &file, QLineEdit *offset, QLineEdit *length, QLineEdit *data, bool record);

    Workbench &bench_;
    BackgroundCall &longCall_;
    FileInputs data_, value_, record_;
    QLineEdit *dataOffset_, *dataLength_, *dataText_;
    QLineEdit *valueText_, *increment_, *decrement_;
    QLineEdit *recordOffset_, *recordNumber_, *recordSize_, *recordLength_, *recordText_;
    QSpinBox *cidCommit_, *cidAbort_;
};

}  // namespace desfire
}  // namespace qxtool
