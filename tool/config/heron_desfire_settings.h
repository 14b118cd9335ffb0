// The Heron page's two DESFire EV1 groups: the file setting and the key setting that the reader
// keeps for its auto-read mode and its high-level DESFire commands (MF_DFEV1_FileSetting and
// MF_DFEV1_KeySetting, sent to the reader-address selector's address).
#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace qxtool {

class Workbench;

class HeronDesfireSettings : public QWidget {
    Q_OBJECT
public:
    // beforeTalk stops the Heron page's loop.
    HeronDesfireSettings(Workbench &bench, std::function<void()> beforeTalk, QWidget *parent = nullptr);

public slots:
    void FileSettingClick();
    void KeySettingClick();

private:
    QGroupBox *CreateFileGroup();
    QGroupBox *CreateKeyGroup();
    int Address() const;

    Workbench &bench_;
    std::function<void()> beforeTalk_;
    QLineEdit *aid_ = nullptr, *offset_ = nullptr, *length_ = nullptr, *recordSize_ = nullptr, *key_ = nullptr;
    QComboBox *keyNo_ = nullptr, *fileNo_ = nullptr, *fileType_ = nullptr, *comm_ = nullptr;
    QComboBox *keyIndex_ = nullptr, *crypto_ = nullptr;
};

}  // namespace qxtool
