#include "continuous_read.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <chrono>

#include "generic_reply.h"
#include "hex_entry.h"
#include "workbench.h"

namespace qxtool {

ContinuousRead::ContinuousRead(Workbench &bench, QPushButton *read, QPushButton *stop, QCheckBox *cardUid,
                               QCheckBox *iso15693, QObject *parent)
    : QObject(parent), bench_(bench), api_(bench.Api()), read_(read), stop_(stop) {
    stop_->setEnabled(false);
    cardUid_ = cardUid->isChecked();
    iso15693_ = iso15693->isChecked();
    connect(cardUid, &QCheckBox::toggled, this, [this](bool on) { cardUid_ = on; });
    connect(iso15693, &QCheckBox::toggled, this, [this](bool on) { iso15693_ = on; });
    connect(read_, &QPushButton::clicked, this, &ContinuousRead::ReadClick);
    connect(stop_, &QPushButton::clicked, this, &ContinuousRead::StopClick);
    connect(&bench_, &Workbench::closing, this, &ContinuousRead::StopClick);
    connect(&bench_, &QObject::destroyed, this, [this] {
        reading_ = false;
        if (worker_.joinable())
            worker_.join();
    });
}

ContinuousRead::~ContinuousRead() {
    reading_ = false;
    if (worker_.joinable())
        worker_.join();
}

QWidget *ContinuousRead::PageControl() const {
    QWidget *window = read_->window();
    return window != nullptr ? window->findChild<QTabWidget *>(QStringLiteral("TP_FunctionGroup")) : nullptr;
}

void ContinuousRead::ReadClick() {
    // A worker that is still finishing its cycle is told to quit, and waited for.
    reading_ = false;
    if (worker_.joinable())
        worker_.join();
    address_ = bench_.state.deviceAddress;
    const QWidget *isoPage = bench_.PageNamed(QStringLiteral("TabISO15693"));
    const QVariant flags = isoPage != nullptr ? isoPage->property("inventoryFlags") : QVariant();
    inventoryFlags_ = flags.isValid() ? flags.toInt() : kDefaultInventoryFlags;
    reading_ = true;
    const unsigned generation = ++generation_;
    read_->setEnabled(false);
    stop_->setEnabled(true);
    if (QWidget *pages = PageControl())
        pages->setEnabled(false);
    worker_ = std::thread([this, generation] { Loop(generation); });
}

void ContinuousRead::StopClick() {
    reading_ = false;
}

template <typename F>
void ContinuousRead::Post(F f) {
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void ContinuousRead::Finished(unsigned generation) {
    if (generation != generation_)
        return;  // a newer read has started since
    read_->setEnabled(true);
    stop_->setEnabled(false);
    if (QWidget *pages = PageControl())
        pages->setEnabled(true);
}

bool ContinuousRead::Pause(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (reading_ && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return reading_;
}

void ContinuousRead::Loop(unsigned generation) {
    api_.SetWiegandStatus(address_, 19);
    while (Pause(100)) {
        Cycle();
        if (!Pause(200))
            break;
    }
    Post([this, generation] { Finished(generation); });
}

bool ContinuousRead::Cycle() {
    if (!cardUid_) {
        RawReceive();
        return true;
    }
    if (!Pause(100))
        return false;
    return iso15693_ ? Inventory() : MifareAndTypeB();
}

bool ContinuousRead::Inventory() {
    const int flags = inventoryFlags_;
    std::uint8_t mask[8] = {};
    std::uint8_t reply[kReplyBufferSize] = {};
    const int code = api_.CMD_ISO15693_Inventory(address_, flags, 0, 0, mask, reply);
    if (code != 0) {
        Post([this, code] { bench_.LogResult(code, QStringLiteral("ISO15693 Inventory -")); });
        return false;
    }
    // One slot: response flags and DSFID, then the UID; sixteen slots: counts and slot list first.
    const int first = (flags & 0x20) ? 2 : 2 + 8 + 2;
    const bool found = (flags & 0x20) || reply[0] > 0;
    const QString uid = found ? HexPairs(reply + first, 8, QStringLiteral(" ")) : QString();
    Post([this, uid] { bench_.LogStatus(QStringLiteral("ISO15693 Inventory (OK) UID:") + uid); });
    return true;
}

bool ContinuousRead::MifareAndTypeB() {
    int32_t length = 0;
    std::uint8_t serial[kReplyBufferSize] = {};
    const int code = api_.MF_HLRequest(address_, 1, &length, serial);
    if (code != 0) {
        Post([this, code] { bench_.LogResult(code, QStringLiteral("Select card -")); });
        return false;
    }
    const QString uid = HexPairs(serial, length == 7 ? 7 : 4, QString());
    Post([this, uid] { bench_.LogStatus(QStringLiteral("Select card[") + uid + QStringLiteral("](OK)")); });
    if (!reading_ || !TypeBFrame(QByteArray("\x06\x00", 2)) || !Pause(100))
        return false;
    return TypeBFrame(QByteArray("\x05\x00\x00", 3));
}

bool ContinuousRead::TypeBFrame(const QByteArray &frame) {
    std::uint8_t buffer[kReplyBufferSize] = {};
    std::copy(frame.begin(), frame.end(), buffer);
    std::uint8_t length = static_cast<std::uint8_t>(frame.size());
    const int code = api_.Generic_B(address_, &length, buffer);
    const QByteArray answer(reinterpret_cast<const char *>(buffer), code == 0 ? length : 0);
    Post([this, code, answer] {
        LogGenericReply(bench_, code, reinterpret_cast<const std::uint8_t *>(answer.constData()), int(answer.size()));
    });
    return code == 0;
}

void ContinuousRead::RawReceive() {
    std::uint8_t data[64] = {};
    int32_t count = 0;
    api_.ReadOriginalData(1000, sizeof data, data, &count);
    if (count <= 0)
        return;
    const QString line = HexPairs(data, std::min<int>(count, sizeof data), QStringLiteral(" "));
    Post([this, line] { bench_.Log().AppendLine(line); });
}

}  // namespace qxtool
