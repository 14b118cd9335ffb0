// Sub-page "6. High Level Commands" of the DESFire EV1 page: the reader's own
// DESFire routines, which select and authenticate by themselves from the file
// and key settings stored in the reader, and the reader's auto-read mode.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qxtool {

class BackgroundCall;
class Workbench;

namespace desfire {

class RadioGroup;

class HighLevelTab : public QWidget {
    Q_OBJECT
public:
    HighLevelTab(Workbench &bench, BackgroundCall &longCall, QWidget *parent = nullptr);

private slots:
    void FileSettingSaveClick();
    void KeySettingSaveClick();
    void ReadClick();
    void WriteClick();
    void ValueClick(bool credit);
    void GetValueClick();
    void ClearRecordsClick();
    void AutoReadClick();
    void StopClick();
    void FileTypeChanged(int type);
    void StoredFileTypeChanged(int type);

private:
    QWidget *CreateFileSettingGroup();
    QWidget *CreateKeySettingGroup();
    QWidget *CreateCommandGroup();
    QWidget *CreateCommandButtons();
    QWidget *CreateAutoReadGroup();
    // CID, AID, key index and file number of the command group; false when the AID is bad (logged).
    struct Target {
        quint8 cid, keyIndex, fileNo, comm;
        quint32 aid;
    };
    bool ReadTarget(class InputReader &in, Target *target);

    Workbench &bench_;
    BackgroundCall &longCall_;
    // Stored file setting.
    QLineEdit *fsAid_, *fsOffset_, *fsLength_, *fsRecordSize_;
    QComboBox *fsKeyNo_, *fsFileNo_, *fsFileType_, *fsComm_;
    // Stored key setting.
    QComboBox *ksKeyIndex_, *ksCrypto_;
    QLineEdit *ksKey_;
    // Commands.
    QSpinBox *cid_;
    QLineEdit *aid_, *offset_, *length_, *recordSize_, *data_, *value_;
    QComboBox *keyIndex_, *fileNo_, *comm_;
    RadioGroup *fileType_;
    QCheckBox *limitedCredit_, *setWiegand_;
    QPushButton *read_, *write_, *credit_, *debit_, *getValue_, *clearRecords_, *autoRead_, *stop_;
};

}  // namespace desfire
}  // namespace qxtool
