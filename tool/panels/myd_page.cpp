#include "myd_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

#include "hex_entry.h"
#include "iso15693_inventory.h"
#include "page_widgets.h"
#include "stepped_task.h"
#include "workbench.h"

namespace qxtool {

namespace {

constexpr int kPageBytes = 8;
constexpr int kPages = 128;  // page n holds blocks 2n and 2n+1 of at most 256
constexpr char kMydManufacturer = 0x05;

}  // namespace

MydPage::MydPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    auto *column = new QVBoxLayout(this);
    column->addWidget(CreateTagGroup());
    column->addWidget(CreatePagesGroup(), 1);
    readTask_ = new SteppedTask(progress_, stop_, this);
    connect(readTask_, &SteppedTask::runningChanged, readAll_,
            [this](bool running) { readAll_->setEnabled(!running); });
}

QGroupBox *MydPage::CreateTagGroup() {
    auto *group = NamedGroup("gbMyDTag", "my-d vicinity tag");
    addressed_ = NamedCheck("cbMyDAddressed", "Addressed: the tag of the UID");
    addressed_->setChecked(true);
    uid_ = NewHexEdit("edtMyDUID", 16, QString(16, u'0'));
    uid_->setMinimumWidth(uid_->fontMetrics().horizontalAdvance(QString(20, u'D')));
    auto *inventory = NamedButton("btnMyDInventory", "Inventory");
    auto *grid = new QGridLayout(group);
    grid->addWidget(CaptionFor("UID (hex)", uid_), 0, 0);
    grid->addWidget(uid_, 0, 1);
    grid->addWidget(inventory, 0, 2);
    grid->addWidget(addressed_, 1, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    connect(inventory, &QPushButton::clicked, this, &MydPage::BtnInventoryClick);
    return group;
}

QGroupBox *MydPage::CreatePagesGroup() {
    auto *group = NamedGroup("gbMyDPages", "Pages");
    page_ = NamedSpin("spMyDPage", 0, kPages - 1, 0);
    pageData_ = NewHexEdit("edtMyDPageData", 2 * kPageBytes, QString(qsizetype(2) * kPageBytes, u'0'));
    auto *read = NamedButton("btnMyDRead", "Read Page");
    auto *write = NamedButton("btnMyDWrite", "Write Page");
    pageCount_ = NamedSpin("spMyDPageCount", 1, kPages, 32);
    readAll_ = NamedButton("btnMyDReadAll", "Read Pages");
    stop_ = NamedButton("btnMyDStop", "STOP");
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("pbMyDProgress"));
    pages_ = new QPlainTextEdit;
    pages_->setObjectName(QStringLiteral("memMyDData"));
    pages_->setReadOnly(true);
    pages_->setAccessibleName(QStringLiteral("Pages read"));
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, "Page", page_);
    grid->addWidget(CaptionFor("Page data (16 hex digits)", pageData_), 0, 2);
    grid->addWidget(pageData_, 0, 3);
    grid->addWidget(read, 1, 0);
    grid->addWidget(write, 1, 1);
    AddCaptionRow(grid, 2, "Number of pages", pageCount_);
    grid->addWidget(readAll_, 2, 2);
    grid->addWidget(stop_, 2, 3);
    grid->addWidget(progress_, 3, 0, 1, 4);
    grid->addWidget(pages_, 4, 0, 1, 4);
    connect(read, &QPushButton::clicked, this, &MydPage::BtnReadClick);
    connect(write, &QPushButton::clicked, this, &MydPage::BtnWriteClick);
    connect(readAll_, &QPushButton::clicked, this, &MydPage::BtnReadAllClick);
    return group;
}

uint8_t MydPage::Flags() const {
    return uint8_t(iso15693flags::kDataRate | (addressed_->isChecked() ? iso15693flags::kAddress : 0));
}

std::optional<QByteArray> MydPage::Uid() {
    if (!addressed_->isChecked())
        return QByteArray(8, '\0');
    return HexBytes(bench_, uid_, QStringLiteral("UID"), 8, 8);
}

void MydPage::BtnInventoryClick() {
    // A 16-slot round, so that the my-d tag shows beside other vicinity tags instead of colliding.
    const InventoryResult result =
        RunInventory(bench_, iso15693flags::kDataRate | iso15693flags::kInventory, 0, 0, QByteArray());
    LogInventory(bench_, result);
    if (result.code != 0)
        return;
    for (const QByteArray &uid : result.uids) {
        if (uid.at(6) == kMydManufacturer) {
            uid_->setText(HexPairs(uid));
            return;
        }
    }
    bench_.LogStatus(QStringLiteral("No my-d tag (manufacturer code 05) among the tags found"));
}

std::optional<QByteArray> MydPage::ReadPage(int page, const QByteArray &uid) {
    uint8_t bytes[kReplyBufferSize] = {};
    const int code = bench_.Api().Myd_Read(bench_.state.deviceAddress, Flags(), uint8_t(page),
                                           reinterpret_cast<const uint8_t *>(uid.constData()), bytes);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("My-D Read page %1 -").arg(page));
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char *>(bytes), kPageBytes);
}

void MydPage::BtnReadClick() {
    const auto uid = Uid();
    if (!uid)
        return;
    const int page = page_->value();
    if (const auto bytes = ReadPage(page, *uid)) {
        pageData_->setText(HexPairs(*bytes));
        bench_.LogStatus(QStringLiteral("My-D Read page %1 (OK): ").arg(page) + HexPairs(*bytes, QStringLiteral(" ")));
    }
}

void MydPage::BtnWriteClick() {
    const auto uid = Uid();
    const auto bytes =
        uid ? HexBytes(bench_, pageData_, QStringLiteral("Page data"), kPageBytes, kPageBytes) : std::nullopt;
    if (!bytes)
        return;
    const int page = page_->value();
    uint8_t buffer[kReplyBufferSize] = {};
    std::copy_n(bytes->constData(), kPageBytes, reinterpret_cast<char *>(buffer));
    const int code = bench_.Api().Myd_Write(bench_.state.deviceAddress, Flags(), uint8_t(page),
                                            reinterpret_cast<const uint8_t *>(uid->constData()), buffer);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("My-D Write page %1 -").arg(page));
        return;
    }
    // The tag answers with the page as it now holds it.
    pageData_->setText(HexPairs(buffer, kPageBytes));
    bench_.LogStatus(QStringLiteral("My-D Write page %1 [").arg(page) + HexPairs(*bytes) + QStringLiteral("](OK)"));
}

void MydPage::BtnReadAllClick() {
    const auto uid = Uid();
    if (!uid || readTask_->Running())
        return;
    const int first = page_->value();
    const int count = std::min(pageCount_->value(), kPages - first);
    pages_->clear();
    auto failed = std::make_shared<int>(-1);
    auto read = std::make_shared<int>(0);
    readTask_->Start(
        count,
        [this, first, uid, failed, read](int i) {
            const auto bytes = ReadPage(first + i, *uid);
            if (bytes) {
                pages_->appendPlainText(QStringLiteral("Page %1: ").arg(first + i, 3, 10, QLatin1Char('0')) +
                                        HexPairs(*bytes, QStringLiteral(" ")));
                ++*read;
            } else {
                *failed = first + i;
            }
            return bytes.has_value();
        },
        [this, first, count, failed, read](bool completed) {
            const int last = first + count - 1;
            if (completed) {
                bench_.LogStatus(QStringLiteral("My-D Read page %1 to %2 (OK)").arg(first).arg(last));
                return;
            }
            // Say what was read and what was not: a range past the tag's end stops at its first missing page.
            const QString done =
                *read > 0 ? QStringLiteral("My-D Read page %1 to %2 (OK); ").arg(first).arg(first + *read - 1)
                          : QStringLiteral("My-D Read pages: ");
            if (*failed >= 0)
                bench_.LogStatus(
                    done +
                    QStringLiteral("page %1 could not be read, pages %1 to %2 were not read").arg(*failed).arg(last));
            else
                bench_.LogStatus(done +
                                 QStringLiteral("stopped, pages %1 to %2 were not read").arg(first + *read).arg(last));
        });
}

}  // namespace qxtool
