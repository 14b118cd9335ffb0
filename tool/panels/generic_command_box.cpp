#include "generic_command_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "hex_key_filter.h"
#include "hex_pairs.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

GenericCommandBox::GenericCommandBox(Workbench &bench, const Names &names, Call call, QWidget *parent)
    : QGroupBox(names.title, parent), bench_(bench), call_(call) {
    setObjectName(QString::fromLatin1(names.group));
    send_ = NamedEdit(names.send, names.sendDefault, 2 * kMaxBlock);
    KeyFilter::Install(send_, KeyFilter::Kind::Hex);
    receive_ = NamedReadOnlyEdit(names.receive);
    length_ = new QLabel(QStringLiteral("0 bytes"));
    length_->setObjectName(QString::fromLatin1(names.length));
    button_ = NamedButton(names.button, names.buttonText);
    automatic_ = NamedCheck(names.automatic, QStringLiteral("Automatically"));
    timer_ = new QTimer(this);
    timer_->setObjectName(QString::fromLatin1(names.timer));
    timer_->setInterval(10);

    auto *grid = new QGridLayout(this);
    grid->addWidget(CaptionFor(names.sendCaption, send_), 0, 0, 1, 3);
    grid->addWidget(send_, 1, 0, 1, 3);
    grid->addWidget(CaptionFor(names.receiveCaption, receive_), 2, 0, 1, 3);
    grid->addWidget(receive_, 3, 0, 1, 3);
    grid->addWidget(length_, 4, 0);
    grid->addWidget(automatic_, 4, 1);
    grid->addWidget(button_, 4, 2);

    connect(button_, &QPushButton::clicked, this, &GenericCommandBox::SendClick);
    connect(timer_, &QTimer::timeout, this, &GenericCommandBox::TimerTick);
    connect(automatic_, &QCheckBox::toggled, this, &GenericCommandBox::AutomaticToggled);
}

bool GenericCommandBox::SendOnce() {
    const QString text = send_->text();
    if (text.isEmpty())
        return true;
    const auto block = HexPairsToBytes(text);
    if (!block || block->isEmpty() || block->size() > kMaxBlock) {
        bench_.LogStatus(title() + QStringLiteral(": the data to send must be hex pairs, nothing sent"));
        return false;
    }
    uint8_t buffer[kReplyBufferSize] = {};
    std::copy(block->begin(), block->end(), buffer);
    auto length = static_cast<uint8_t>(block->size());
    receive_->clear();
    const int code = (bench_.Api().*call_)(bench_.state.deviceAddress, &length, buffer);
    ResultLog &log = bench_.Log();
    log.AppendLine(QString());
    length_->setText(QStringLiteral("0 Bytes"));
    log.AppendLine(QString());
    if (code != 0) {
        log.AppendLine(QStringLiteral("***SLE_Generic_PN532 Fails!--error code: 0x") +
                       QStringLiteral("%1").arg(static_cast<uint32_t>(code), 2, 16, QLatin1Char('0')).toUpper());
        return true;
    }
    receive_->setText(HexPairs(buffer, length));
    length_->setText(QString::number(length) + QStringLiteral(" Bytes"));
    log.AppendLine(QStringLiteral("SLE_Generic_PN532 OK!"));
    return true;
}

void GenericCommandBox::SendClick() {
    if (!SendOnce())
        automatic_->setChecked(false);
    button_->setEnabled(!automatic_->isChecked());
    if (automatic_->isChecked())
        timer_->start();
    else
        timer_->stop();
}

void GenericCommandBox::TimerTick() {
    timer_->stop();
    if (!SendOnce() || !receive_->text().isEmpty())
        automatic_->setChecked(false);
    if (automatic_->isChecked())
        timer_->start();
}

void GenericCommandBox::AutomaticToggled(bool ticked) {
    if (!ticked) {
        timer_->stop();
        button_->setEnabled(true);
    }
}

}  // namespace qxtool
