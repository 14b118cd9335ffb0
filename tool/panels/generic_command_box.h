// A raw command box of the NFC page: a block typed as hex goes to the
// reader's PN532 (or its SAM) in one call, the response comes back as hex
// with its length. "Automatically" repeats the block on a 10 ms timer until
// a response with data arrives or the box is unticked; each tick is one call.
#pragma once

#include <functional>

#include <QGroupBox>

#include "reader_api.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qxtool {

class Workbench;

class GenericCommandBox : public QGroupBox {
    Q_OBJECT
public:
    using Call = std::function<int32_t(int32_t, uint8_t *, uint8_t *)> ReaderApi::*;
    struct Names {
        const char *group, *send, *receive, *length, *button, *automatic, *timer;
        QString title, sendCaption, receiveCaption, buttonText, sendDefault;
    };
    // A block of one frame: the reader's data field less the command's own bytes.
    static constexpr int kMaxBlock = 253;

    GenericCommandBox(Workbench &bench, const Names &names, Call call, QWidget *parent = nullptr);

public slots:
    void SendClick();
    void TimerTick();
    void AutomaticToggled(bool ticked);

private:
    // One command (the box's send step); false when the send text is not hex.
    bool SendOnce();

    Workbench &bench_;
    Call call_;
    QLineEdit *send_, *receive_;
    QLabel *length_;
    QPushButton *button_;
    QCheckBox *automatic_;
    QTimer *timer_;
};

}  // namespace qxtool
