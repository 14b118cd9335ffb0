#include "iso15693_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include "hex_entry.h"
#include "iso15693_inventory.h"
#include "page_widgets.h"
#include "stepped_task.h"
#include "workbench.h"

namespace qxtool {

namespace {

namespace f = iso15693flags;
constexpr int kBlockBytes = 4;
constexpr int kBlocksPerStep = 8;  // one read of 8 blocks (40 bytes with lock bytes) per timer step
constexpr int kMaxWriteBlocks = 4;
constexpr int kSearchEntries = 16;

}  // namespace

Iso15693Page::Iso15693Page(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *left = new QVBoxLayout;
    left->addWidget(CreateFlagsGroup());
    left->addWidget(CreateInventoryGroup());
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->addWidget(CreateTagGroup());
    right->addWidget(CreateBlocksGroup(), 1);
    auto *columns = new QHBoxLayout(this);
    columns->addLayout(left);
    columns->addLayout(right, 1);
    readTask_ = new SteppedTask(progress_, stop_, this);
    connect(readTask_, &SteppedTask::runningChanged, read_, [this](bool running) { read_->setEnabled(!running); });
}

Iso15693Page::~Iso15693Page() {
    if (search_)
        search_->wait();
}

QGroupBox *Iso15693Page::CreateFlagsGroup() {
    auto *group = NamedGroup("gbISO15693Flags", "Request Flags");
    subCarrier_ = NamedCheck("cbISO15693SubCarrier", "Two sub-carriers (01)");
    dataRate_ = NamedCheck("cbISO15693DataRate", "High data rate (02)");
    dataRate_->setChecked(true);
    option_ = NamedCheck("cbISO15693Option", "Option (40)");
    nonAddressed_ = NamedRadio("rbISO15693NonAddressed", "Non-addressed");
    addressed_ = NamedRadio("rbISO15693Addressed", "Addressed: the tag of the UID (20)");
    selected_ = NamedRadio("rbISO15693Selected", "Selected tag (10)");
    addressed_->setChecked(true);
    auto *grid = new QGridLayout(group);
    grid->addWidget(subCarrier_, 0, 0);
    grid->addWidget(dataRate_, 1, 0);
    grid->addWidget(option_, 2, 0);
    grid->addWidget(nonAddressed_, 0, 1);
    grid->addWidget(addressed_, 1, 1);
    grid->addWidget(selected_, 2, 1);
    return group;
}

QGroupBox *Iso15693Page::CreateInventoryGroup() {
    auto *group = NamedGroup("gbISO15693Inventory", "Inventory");
    oneSlot_ = NamedRadio("rbISO15693OneSlot", "1 slot");
    sixteenSlots_ = NamedRadio("rbISO15693SixteenSlots", "16 slots");
    oneSlot_->setChecked(true);
    useAfi_ = NamedCheck("cbISO15693UseAFI", "AFI");
    invAfi_ = NewHexEdit("edtISO15693InvAFI", 2, QStringLiteral("00"));
    invAfi_->setAccessibleName(QStringLiteral("Inventory AFI (hex)"));
    maskBits_ = NamedSpin("spISO15693MaskLength", 0, 64, 0);
    mask_ = NewHexEdit("edtISO15693Mask", 16, QStringLiteral("0000000000000000"));
    auto *inventory = NamedButton("btnISO15693Inventory", "Inventory");
    inventory16_ = NamedButton("btnISO15693Inventory16", "Search all (Inventory16)");
    uidList_ = NamedCombo("cbISO15693UIDList", false);
    uid_ = NewHexEdit("edtISO15693UID", 16, QString(16, u'0'));
    auto *grid = new QGridLayout(group);
    grid->addWidget(oneSlot_, 0, 0);
    grid->addWidget(sixteenSlots_, 0, 1);
    grid->addWidget(useAfi_, 1, 0);
    grid->addWidget(invAfi_, 1, 1);
    grid->addWidget(CaptionFor("Mask length (bits)", maskBits_), 2, 0);
    grid->addWidget(maskBits_, 2, 1);
    grid->addWidget(CaptionFor("Mask (hex)", mask_), 3, 0);
    grid->addWidget(mask_, 3, 1);
    grid->addWidget(inventory, 4, 0);
    grid->addWidget(inventory16_, 4, 1);
    AddCaptionRow(grid, 5, "Cards found", uidList_);
    grid->addWidget(CaptionFor("UID (hex)", uid_), 6, 0);
    grid->addWidget(uid_, 6, 1);
    connect(inventory, &QPushButton::clicked, this, &Iso15693Page::BtnInventoryClick);
    connect(inventory16_, &QPushButton::clicked, this, &Iso15693Page::BtnInventory16Click);
    connect(uidList_, &QComboBox::textActivated, uid_, &QLineEdit::setText);
    return group;
}

QGroupBox *Iso15693Page::CreateTagGroup() {
    auto *group = NamedGroup("gbISO15693Tag", "Tag");
    afi_ = NewHexEdit("edtISO15693AFI", 2, QStringLiteral("00"));
    dsfid_ = NewHexEdit("edtISO15693DSFID", 2, QStringLiteral("00"));
    auto *grid = new QGridLayout(group);
    const struct {
        const char *name, *text;
        void (Iso15693Page::*slot)();
        int row, column;
    } buttons[] = {
        {"btnISO15693StayQuiet", "Stay Quiet", &Iso15693Page::BtnStayQuietClick, 0, 0},
        {"btnISO15693Select", "Select", &Iso15693Page::BtnSelectClick, 0, 1},
        {"btnISO15693ResetToReady", "Reset to Ready", &Iso15693Page::BtnResetToReadyClick, 0, 2},
        {"btnISO15693SysInfo", "Get System Information", &Iso15693Page::BtnSysInfoClick, 0, 3},
        {"btnISO15693WriteAFI", "Write AFI", &Iso15693Page::BtnWriteAfiClick, 1, 2},
        {"btnISO15693LockAFI", "Lock AFI", &Iso15693Page::BtnLockAfiClick, 1, 3},
        {"btnISO15693WriteDSFID", "Write DSFID", &Iso15693Page::BtnWriteDsfidClick, 2, 2},
        {"btnISO15693LockDSFID", "Lock DSFID", &Iso15693Page::BtnLockDsfidClick, 2, 3},
    };
    for (const auto &b : buttons) {
        auto *button = NamedButton(b.name, b.text);
        grid->addWidget(button, b.row, b.column);
        connect(button, &QPushButton::clicked, this, b.slot);
    }
    grid->addWidget(CaptionFor("AFI (hex)", afi_), 1, 0);
    grid->addWidget(afi_, 1, 1);
    grid->addWidget(CaptionFor("DSFID (hex)", dsfid_), 2, 0);
    grid->addWidget(dsfid_, 2, 1);
    return group;
}

QGroupBox *Iso15693Page::CreateBlocksGroup() {
    auto *group = NamedGroup("gbISO15693Blocks", "Blocks");
    firstBlock_ = NamedSpin("spISO15693FirstBlock", 0, 255, 0);
    blockCount_ = NamedSpin("spISO15693BlockCount", 1, 256, 4);
    read_ = NamedButton("btnISO15693Read", "Read");
    stop_ = NamedButton("btnISO15693Stop", "STOP");
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("pbISO15693Progress"));
    auto *security = NamedButton("btnISO15693BlockSecurity", "Block Security");
    data_ = NewHexEdit("edtISO15693Data", kMaxWriteBlocks * kBlockBytes * 2, QStringLiteral("00000000"));
    auto *write = NamedButton("btnISO15693Write", "Write");
    auto *lock = NamedButton("btnISO15693LockBlock", "Lock Block");
    blocks_ = new QPlainTextEdit;
    blocks_->setObjectName(QStringLiteral("memISO15693Data"));
    blocks_->setReadOnly(true);
    blocks_->setAccessibleName(QStringLiteral("Blocks read"));
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, "First block", firstBlock_);
    grid->addWidget(CaptionFor("Number of blocks", blockCount_), 0, 2);
    grid->addWidget(blockCount_, 0, 3);
    grid->addWidget(read_, 1, 0);
    grid->addWidget(stop_, 1, 1);
    grid->addWidget(progress_, 1, 2);
    grid->addWidget(security, 1, 3);
    grid->addWidget(CaptionFor("Data to write (8 hex digits a block)", data_), 2, 0, 1, 2);
    grid->addWidget(data_, 2, 2, 1, 2);
    grid->addWidget(write, 3, 0);
    grid->addWidget(lock, 3, 1);
    grid->addWidget(blocks_, 4, 0, 1, 4);
    connect(read_, &QPushButton::clicked, this, &Iso15693Page::BtnReadClick);
    connect(security, &QPushButton::clicked, this, &Iso15693Page::BtnBlockSecurityClick);
    connect(write, &QPushButton::clicked, this, &Iso15693Page::BtnWriteClick);
    connect(lock, &QPushButton::clicked, this, &Iso15693Page::BtnLockBlockClick);
    return group;
}

int Iso15693Page::RequestFlags() const {
    int flags = 0;
    if (subCarrier_->isChecked())
        flags |= f::kSubCarrier;
    if (dataRate_->isChecked())
        flags |= f::kDataRate;
    if (option_->isChecked())
        flags |= f::kOption;
    if (addressed_->isChecked())
        flags |= f::kAddress;
    else if (selected_->isChecked())
        flags |= f::kSelect;
    return flags;
}

int Iso15693Page::InventoryFlags() const {
    int flags = (RequestFlags() & (f::kSubCarrier | f::kDataRate | f::kOption)) | f::kInventory;
    if (useAfi_->isChecked())
        flags |= f::kAfi;
    if (oneSlot_->isChecked())
        flags |= f::kOneSlot;
    return flags;
}

std::optional<QByteArray> Iso15693Page::UidFor(uint8_t flags) {
    if (!(flags & f::kAddress))
        return QByteArray(8, '\0');
    return HexBytes(bench_, uid_, QStringLiteral("UID"), 8, 8);
}

void Iso15693Page::ShowUids(const QList<QByteArray> &uids) {
    uidList_->clear();
    for (const QByteArray &uid : uids)
        uidList_->addItem(HexPairs(uid));
    if (!uids.isEmpty())
        uid_->setText(HexPairs(uids.first()));
}

void Iso15693Page::BtnInventoryClick() {
    const auto afi = HexBytes(bench_, invAfi_, QStringLiteral("AFI"), 1, 1);
    const auto mask = HexBytes(bench_, mask_, QStringLiteral("Mask"), 8, 8);
    if (!afi || !mask)
        return;
    const InventoryResult result =
        RunInventory(bench_, uint8_t(InventoryFlags()), uint8_t(afi->at(0)), uint8_t(maskBits_->value()), *mask);
    if (result.code == 0)
        ShowUids(result.uids);
    LogInventory(bench_, result);
}

void Iso15693Page::BtnInventory16Click() {
    const auto afi = HexBytes(bench_, invAfi_, QStringLiteral("AFI"), 1, 1);
    if (!afi || search_)
        return;
    // The search sends at least 16 requests and more for every collision: a worker runs it and hands
    // the result back to this thread.
    inventory16_->setEnabled(false);
    progress_->setRange(0, 0);
    const int address = bench_.state.deviceAddress;
    const uint8_t flags = uint8_t(InventoryFlags() & ~f::kOneSlot), afiByte = uint8_t(afi->at(0));
    ReaderApi &api = bench_.Api();
    QPointer<Iso15693Page> self(this);
    search_ = QThread::create([self, &api, address, flags, afiByte] {
        int32_t count = 0;
        uint8_t uids[kSearchEntries * 8] = {};
        const int code = api.ISO15693_Inventory16(address, flags, afiByte, &count, uids);
        QList<QByteArray> found;
        for (int i = 0; i < std::clamp<int32_t>(count, 0, kSearchEntries); ++i)
            found << QByteArray(reinterpret_cast<const char *>(uids + std::ptrdiff_t(8) * i), 8);
        QMetaObject::invokeMethod(
            self.data(),
            [self, code, found] {
                if (!self)
                    return;
                self->progress_->setRange(0, 1);
                self->inventory16_->setEnabled(true);
                self->search_ = nullptr;
                if (code != 0) {
                    self->bench_.LogResult(code, QStringLiteral("ISO15693 Inventory16 -"));
                    return;
                }
                self->ShowUids(found);
                QStringList hex;
                for (const QByteArray &uid : found)
                    hex << HexPairs(uid);
                self->bench_.LogStatus(QStringLiteral("ISO15693 Inventory16 (OK) %1 card(s)").arg(found.size()) +
                                       (found.isEmpty() ? QString() : QStringLiteral(" UID:") + hex.join(", ")));
            },
            Qt::QueuedConnection);
    });
    connect(search_, &QThread::finished, search_, &QObject::deleteLater);
    search_->start();
}

template <typename Call>
void Iso15693Page::TagCommand(uint8_t flags, Call call, const QString &ok, const QString &errorPrefix) {
    const auto uid = UidFor(flags);
    if (!uid)
        return;
    const int code = call(flags, reinterpret_cast<const uint8_t *>(uid->constData()));
    if (code == 0)
        bench_.LogStatus(ok);
    else
        bench_.LogResult(code, errorPrefix);
}

void Iso15693Page::BtnStayQuietClick() {
    // Stay quiet always names its tag: the address flag is set and the select flag cleared.
    const uint8_t flags = uint8_t((RequestFlags() & ~f::kSelect) | f::kAddress);
    TagCommand(
        flags,
        [this](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_StayQuiet(bench_.state.deviceAddress, fl, uid);
        },
        QStringLiteral("ISO15693 Stay Quiet (OK)"), QStringLiteral("ISO15693 Stay Quiet -"));
}

void Iso15693Page::BtnSelectClick() {
    // Select, too, is addressed by its nature.
    const uint8_t flags = uint8_t((RequestFlags() & ~f::kSelect) | f::kAddress);
    TagCommand(
        flags,
        [this](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_Select(bench_.state.deviceAddress, fl, uid);
        },
        QStringLiteral("ISO15693 Select UID:[") + uid_->text() + QStringLiteral("](OK)"),
        QStringLiteral("ISO15693 Select -"));
}

void Iso15693Page::BtnResetToReadyClick() {
    TagCommand(
        uint8_t(RequestFlags()),
        [this](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_ResetToReady(bench_.state.deviceAddress, fl, uid);
        },
        QStringLiteral("ISO15693 Reset to Ready (OK)"), QStringLiteral("ISO15693 Reset to Ready -"));
}

void Iso15693Page::BtnReadClick() {
    const uint8_t flags = uint8_t(RequestFlags());
    const auto uid = UidFor(flags);
    if (!uid || readTask_->Running())
        return;
    const int first = firstBlock_->value();
    const int count = std::min(blockCount_->value(), 256 - first);
    const int steps = (count + kBlocksPerStep - 1) / kBlocksPerStep;
    blocks_->clear();
    readTask_->Start(
        steps,
        [this, first, count, flags, uid](int i) {
            const int from = first + i * kBlocksPerStep;
            return ReadStep(from, std::min(kBlocksPerStep, first + count - from), flags, *uid);
        },
        [this, first, count](bool completed) {
            if (completed)
                bench_.LogStatus(QStringLiteral("ISO15693 Read block %1 to %2 (OK)").arg(first).arg(first + count - 1));
        });
}

bool Iso15693Page::ReadStep(int first, int count, uint8_t flags, const QByteArray &uid) {
    uint8_t bytes[kReplyBufferSize] = {};
    const int code = bench_.Api().ISO15693_Read(bench_.state.deviceAddress, flags, uint8_t(first), uint8_t(count),
                                                reinterpret_cast<const uint8_t *>(uid.constData()), bytes);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("ISO15693 Read block %1 -").arg(first));
        return false;
    }
    // With the option flag every block comes with its lock byte in front.
    const bool lockBytes = flags & f::kOption;
    const int stride = kBlockBytes + (lockBytes ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const uint8_t *block = bytes + std::ptrdiff_t(i) * stride + (lockBytes ? 1 : 0);
        QString line = QStringLiteral("Block %1: ").arg(first + i, 3, 10, QLatin1Char('0')) +
                       HexPairs(block, kBlockBytes, QStringLiteral(" "));
        if (lockBytes)
            line += QStringLiteral("  [security %1]").arg(HexPairs(bytes + std::ptrdiff_t(i) * stride, 1));
        blocks_->appendPlainText(line);
    }
    return true;
}

void Iso15693Page::BtnWriteClick() {
    const uint8_t flags = uint8_t(RequestFlags());
    const auto bytes =
        HexBytes(bench_, data_, QStringLiteral("Block data"), kBlockBytes, kMaxWriteBlocks * kBlockBytes);
    if (!bytes)
        return;
    if (bytes->size() % kBlockBytes != 0) {
        bench_.LogStatus(QStringLiteral("Error: Block data must be whole blocks of 4 bytes (8 hex digits each)"));
        return;
    }
    const int first = firstBlock_->value(), count = int(bytes->size() / kBlockBytes);
    if (first + count > 256) {
        bench_.LogStatus(QStringLiteral("Error: the blocks to write end beyond block 255"));
        return;
    }
    TagCommand(
        flags,
        [&](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_Write(bench_.state.deviceAddress, fl, uint8_t(first), uint8_t(count), uid,
                                               reinterpret_cast<const uint8_t *>(bytes->constData()));
        },
        QStringLiteral("ISO15693 Write block %1 [").arg(first) + HexPairs(*bytes) + QStringLiteral("](OK)"),
        QStringLiteral("ISO15693 Write block %1 -").arg(first));
}

void Iso15693Page::BtnLockBlockClick() {
    const int block = firstBlock_->value();
    TagCommand(
        uint8_t(RequestFlags()),
        [&](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_LockBlock(bench_.state.deviceAddress, fl, uint8_t(block), uid);
        },
        QStringLiteral("ISO15693 Lock block %1 (OK)").arg(block),
        QStringLiteral("ISO15693 Lock block %1 -").arg(block));
}

void Iso15693Page::BtnBlockSecurityClick() {
    const uint8_t flags = uint8_t(RequestFlags());
    const auto uid = UidFor(flags);
    if (!uid)
        return;
    const int first = firstBlock_->value();
    const int count = std::min({blockCount_->value(), 256 - first, kReplyBufferSize - 2});
    uint8_t bytes[kReplyBufferSize] = {};
    const int code =
        bench_.Api().ISO15693_BlockSecurity(bench_.state.deviceAddress, flags, uint8_t(first), uint8_t(count),
                                            reinterpret_cast<const uint8_t *>(uid->constData()), bytes);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("ISO15693 Block Security -"));
        return;
    }
    bench_.LogStatus(QStringLiteral("ISO15693 Block Security %1: ").arg(first) +
                     HexPairs(bytes, count, QStringLiteral(" ")) + QStringLiteral(" (OK)"));
}

void Iso15693Page::BtnWriteAfiClick() {
    const auto afi = HexBytes(bench_, afi_, QStringLiteral("AFI"), 1, 1);
    if (!afi)
        return;
    TagCommand(
        uint8_t(RequestFlags()),
        [&](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_WriteAFI(bench_.state.deviceAddress, fl, uint8_t(afi->at(0)), uid);
        },
        QStringLiteral("ISO15693 Write AFI [") + HexPairs(*afi) + QStringLiteral("](OK)"),
        QStringLiteral("ISO15693 Write AFI -"));
}

void Iso15693Page::BtnLockAfiClick() {
    TagCommand(
        uint8_t(RequestFlags()),
        [this](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_LockAFI(bench_.state.deviceAddress, fl, uid);
        },
        QStringLiteral("ISO15693 Lock AFI (OK)"), QStringLiteral("ISO15693 Lock AFI -"));
}

void Iso15693Page::BtnWriteDsfidClick() {
    const auto dsfid = HexBytes(bench_, dsfid_, QStringLiteral("DSFID"), 1, 1);
    if (!dsfid)
        return;
    TagCommand(
        uint8_t(RequestFlags()),
        [&](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_WriteDSFID(bench_.state.deviceAddress, fl, uint8_t(dsfid->at(0)), uid);
        },
        QStringLiteral("ISO15693 Write DSFID [") + HexPairs(*dsfid) + QStringLiteral("](OK)"),
        QStringLiteral("ISO15693 Write DSFID -"));
}

void Iso15693Page::BtnLockDsfidClick() {
    TagCommand(
        uint8_t(RequestFlags()),
        [this](uint8_t fl, const uint8_t *uid) {
            return bench_.Api().ISO15693_LockDSFID(bench_.state.deviceAddress, fl, uid);
        },
        QStringLiteral("ISO15693 Lock DSFID (OK)"), QStringLiteral("ISO15693 Lock DSFID -"));
}

void Iso15693Page::BtnSysInfoClick() {
    const uint8_t flags = uint8_t(RequestFlags());
    const auto uid = UidFor(flags);
    if (!uid)
        return;
    uint8_t d[kReplyBufferSize] = {};
    const int code = bench_.Api().ISO15693_SystemInformation(bench_.state.deviceAddress, flags,
                                                             reinterpret_cast<const uint8_t *>(uid->constData()), d);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("ISO15693 System Information -"));
        return;
    }
    // Information flags, UID, then DSFID, AFI, memory size and IC reference as the flags announce them.
    const uint8_t info = d[0];
    int at = 9;
    QString line = QStringLiteral("ISO15693 System Information (OK) UID:") + HexPairs(d + 1, 8);
    if (info & 0x01)
        line += QStringLiteral(" DSFID:") + HexPairs(d + at++, 1);
    if (info & 0x02)
        line += QStringLiteral(" AFI:") + HexPairs(d + at++, 1);
    if (info & 0x04) {
        line += QStringLiteral(" Blocks:%1 x %2 bytes").arg(d[at] + 1).arg((d[at + 1] & 0x1F) + 1);
        at += 2;
    }
    if (info & 0x08)
        line += QStringLiteral(" IC reference:") + HexPairs(d + at, 1);
    bench_.LogStatus(line);
}

}  // namespace qxtool
