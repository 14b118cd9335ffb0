// Sub-page "4: Application Level" of the DESFire EV1 page: the file list,
// creation of data, value and record files, and file settings shown and
// changed.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace qxtool {

class Workbench;

namespace desfire {

class InputReader;
class RadioGroup;

class ApplicationTab : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationTab(Workbench &bench, QWidget *parent = nullptr);

private slots:
    void GetFileIdsClick();
    void DeleteFileClick();
    void CreateDataFileClick();
    void CreateValueFileClick();
    void CreateRecordFileClick();
    void GetFileSettingsClick();
    void ChangeFileSettingsClick();

private:
    QWidget *CreateListGroup();
    QWidget *CreateCreateGroup();
    QWidget *CreateSettingsGroup();
    QWidget *CreateSettingsValues();
    // The shared inputs of the three create buttons; false when one is bad (logged).
    bool ReadCreateInputs(InputReader &in, quint8 *fileNo, quint16 *access);
    // The settings reply into the settings group; returns the detail lines.
    QStringList ShowFileSettings(const quint8 *reply);

    Workbench &bench_;
    QSpinBox *cidList_, *cidCreate_, *cidSettings_;
    QComboBox *fileIds_;
    QLineEdit *createFileNo_, *createKeys_[4], *fileSize_, *lower_, *upper_, *initValue_, *recordSize_, *maxRecords_;
    RadioGroup *createComm_, *dataType_, *recordType_;
    QCheckBox *createLimited_;
    QLineEdit *settingsFileNo_, *settingsKeys_[4], *infoSize_, *infoLow_, *infoUpper_, *infoLimitedValue_,
        *infoRecordSize_, *infoMaxRecords_, *infoCurRecords_;
    RadioGroup *settingsType_, *settingsComm_;
    QCheckBox *infoLimited_, *plainSent_;
};

}  // namespace desfire
}  // namespace qxtool
