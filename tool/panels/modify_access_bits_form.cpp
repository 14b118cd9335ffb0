#include "modify_access_bits_form.h"

#include <QBrush>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "access_rights.h"
#include "hex_key_filter.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

namespace {

// A read-only table of the card family's access conditions; grey rows are the
// conditions under which key B is readable.
QTableWidget *AccessTable(const QStringList &header, const std::vector<QStringList> &rows,
                          const std::vector<bool> &grey) {
    auto *table = new QTableWidget(int(rows.size()), int(header.size()));
    table->setHorizontalHeaderLabels(header);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(header.size()); ++c) {
            auto *item = new QTableWidgetItem(rows[size_t(r)].value(c));
            item->setTextAlignment(Qt::AlignCenter);
            if (grey[size_t(r)])
                item->setBackground(QBrush(QColor(0xC0, 0xC0, 0xC0)));
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// "C1", "C2", "C3" of a condition as three cells.
QStringList BitCells(std::uint8_t condition) {
    const std::string bits = mifare_access::Bits(condition);
    return {QString(QChar(bits[0])), QString(QChar(bits[1])), QString(QChar(bits[2]))};
}

// "key A", "key B", "key A|B" or "never", with a note mark after a key.
QString KeyCell(const char *keys, const char *note = "") {
    const QString text = QString::fromLatin1(keys);
    return text == QLatin1String("never") ? text : QStringLiteral("key ") + text + QString::fromLatin1(note);
}

QLabel *Remark(const char *text) {
    auto *label = new QLabel(QString::fromLatin1(text));
    label->setWordWrap(true);
    return label;
}

}  // namespace

TModifyAccessBitsForm::TModifyAccessBitsForm(Workbench &bench, QWidget *parent) : QDialog(parent), bench_(bench) {
    setObjectName(QStringLiteral("ModifyAccessBitsForm"));
    setWindowTitle(QStringLiteral("Modify access bits"));
    auto *pages = new QTabWidget;
    pages->addTab(CreateBitsPage(), QStringLiteral("Access bits"));
    pages->addTab(CreateTrailerTablePage(), QStringLiteral("BLOCK 3"));
    pages->addTab(CreateDataTablePage(), QStringLiteral("BLOCK (0..2)"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    BitsChanged();
}

QWidget *TModifyAccessBitsForm::CreateBitsPage() {
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(CreateBitsGroup(), 0, 0);
    grid->addWidget(CreateBytesGroup(), 0, 1);
    grid->addWidget(CreateTextGroup(), 1, 0, 1, 2);
    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("MemoAccessExplain"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setMinimumHeight(220);
    memo_->setMinimumWidth(720);
    grid->addWidget(memo_, 2, 0, 1, 2);
    return page;
}

QWidget *TModifyAccessBitsForm::CreateBitsGroup() {
    auto *group = new QGroupBox(QStringLiteral("Access condition bits"));
    auto *grid = new QGridLayout(group);
    for (int x = 1; x <= 3; ++x)
        grid->addWidget(new QLabel(QStringLiteral("C%1").arg(x)), 0, x, Qt::AlignCenter);
    for (int block = 0; block < 4; ++block) {
        grid->addWidget(
            new QLabel(block == 3 ? QStringLiteral("Block 3 (trailer)") : QStringLiteral("Block %1").arg(block)),
            block + 1, 0);
        for (int x = 1; x <= 3; ++x) {
            auto *bit = new QSpinBox;
            bit->setObjectName(QStringLiteral("C%1%2").arg(x).arg(block));
            bit->setAccessibleName(bit->objectName());
            bit->setRange(0, 1);
            bit->setValue(mifare_access::Bit(mifare_access::kTransportConditions, x, block));
            connect(bit, &QSpinBox::valueChanged, this, &TModifyAccessBitsForm::BitsChanged);
            bits_[size_t(x - 1)][size_t(block)] = bit;
            grid->addWidget(bit, block + 1, x);
        }
    }
    return group;
}

QWidget *TModifyAccessBitsForm::CreateBytesGroup() {
    // The access bytes bit by bit, bit 7 on the left: (condition bit, inverted) per place.
    struct Place {
        int x;
        bool inverted;
    };
    const std::array<std::array<Place, 2>, 3> nibbles = {{
        {{{2, true}, {1, true}}},    // byte 6: ~C2_3..~C2_0, ~C1_3..~C1_0
        {{{1, false}, {3, true}}},   // byte 7: C1_3..C1_0, ~C3_3..~C3_0
        {{{3, false}, {2, false}}},  // byte 8: C3_3..C3_0, C2_3..C2_0
    }};
    auto *group = new QGroupBox(QStringLiteral("Access bytes"));
    auto *grid = new QGridLayout(group);
    for (int bit = 7; bit >= 0; --bit)
        grid->addWidget(new QLabel(QString::number(bit)), 0, 8 - bit, Qt::AlignCenter);
    for (int byte = 0; byte < 3; ++byte) {
        grid->addWidget(new QLabel(QStringLiteral("Byte %1").arg(byte + 6)), byte + 1, 0);
        for (int half = 0; half < 2; ++half) {
            const Place p = nibbles[size_t(byte)][size_t(half)];
            for (int block = 3; block >= 0; --block) {
                auto *shown = new QLineEdit;
                shown->setObjectName(QStringLiteral("C%1%2%3").arg(p.x).arg(block).arg(p.inverted ? 1 : 0));
                shown->setReadOnly(true);
                shown->setAlignment(Qt::AlignCenter);
                shown->setFixedWidth(28);
                shown->setToolTip(
                    (p.inverted ? QStringLiteral("~C%1_%2") : QStringLiteral("C%1_%2")).arg(p.x).arg(block));
                shown_[size_t(p.x - 1)][size_t(block)][p.inverted ? 1 : 0] = shown;
                grid->addWidget(shown, byte + 1, 1 + half * 4 + (3 - block));
            }
        }
    }
    return group;
}

QWidget *TModifyAccessBitsForm::CreateTextGroup() {
    auto *group = new QGroupBox(QStringLiteral("Access text"));
    etAccessBits_ = new QLineEdit;
    etAccessBits_->setObjectName(QStringLiteral("EtAccessBits"));
    MarkReadOnly(etAccessBits_);
    edtAccessBitsEdit_ = new QLineEdit(QStringLiteral("FF0780"));
    edtAccessBitsEdit_->setObjectName(QStringLiteral("edtAccessBitsEdit"));
    edtAccessBitsEdit_->setMaxLength(6);
    KeyFilter::Install(edtAccessBitsEdit_, KeyFilter::Kind::Hex, KeyFilter::Enter::Pass);
    auto *parse = new QPushButton(QStringLiteral("Parse"));
    parse->setObjectName(QStringLiteral("BuParse"));
    connect(parse, &QPushButton::clicked, this, &TModifyAccessBitsForm::ParseClick);
    auto *grid = new QGridLayout(group);
    auto *shownLabel = new QLabel(QStringLiteral("Access bits"));
    shownLabel->setBuddy(etAccessBits_);
    auto *inputLabel = new QLabel(QStringLiteral("Access bits to parse"));
    inputLabel->setBuddy(edtAccessBitsEdit_);
    grid->addWidget(shownLabel, 0, 0);
    grid->addWidget(etAccessBits_, 0, 1);
    grid->addWidget(inputLabel, 0, 2);
    grid->addWidget(edtAccessBitsEdit_, 0, 3);
    grid->addWidget(parse, 0, 4);
    return group;
}

QWidget *TModifyAccessBitsForm::CreateTrailerTablePage() {
    const QStringList header = {
        "C1",         "C2",         "C3", "Key A read", "Key A write", "Access bits read", "Access bits write",
        "Key B read", "Key B write"};
    std::vector<QStringList> rows;
    std::vector<bool> grey;
    for (const std::uint8_t condition : mifare_access::kTableOrder) {
        const auto r = mifare_access::TrailerBlockRights(condition);
        rows.push_back(BitCells(condition) << KeyCell(r.keyARead) << KeyCell(r.keyAWrite) << KeyCell(r.accessRead)
                                           << KeyCell(r.accessWrite) << KeyCell(r.keyBRead) << KeyCell(r.keyBWrite));
        grey.push_back(mifare_access::KeyBReadable({0, 0, 0, condition}));
    }
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Access conditions for the sector trailer")));
    layout->addWidget(AccessTable(header, rows, grey));
    layout->addWidget(
        Remark("Remark: the grey marked lines are access conditions where key B is readable and may "
               "be used for data"));
    return page;
}

QWidget *TModifyAccessBitsForm::CreateDataTablePage() {
    const QStringList header = {"C1",         "C2", "C3", "read", "write", "increment", "decrement, transfer, restore",
                                "application"};
    std::vector<QStringList> rows;
    for (const std::uint8_t condition : mifare_access::kTableOrder) {
        const auto r = mifare_access::DataBlockRights(condition);
        rows.push_back(BitCells(condition)
                       << KeyCell(r.read, " [1]") << KeyCell(r.write, " [1]") << KeyCell(r.increment, " [1]")
                       << KeyCell(r.decrementTransferRestore, " [1]")
                       << QString::fromLatin1(mifare_access::Application(condition)));
    }
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Access conditions for data blocks 0, 1 and 2")));
    layout->addWidget(AccessTable(header, rows, std::vector<bool>(rows.size(), false)));
    layout->addWidget(Remark(
        "[1]: If Key B may be read in the corresponding Sector Trailer (Block 3), it can not serve for authentication "
        "(all grey marked lines in previous table). Consequences: If the reader tries to authenticate any block of a "
        "sector with Key B using grey marked access conditions, the card will refuse any subsequent memory access "
        "after authentication."));
    return page;
}

mifare_access::Conditions TModifyAccessBitsForm::Conditions() const {
    mifare_access::Conditions c{};
    for (int x = 1; x <= 3; ++x)
        for (int block = 0; block < 4; ++block)
            mifare_access::SetBit(c, x, block, bits_[size_t(x - 1)][size_t(block)]->value());
    return c;
}

void TModifyAccessBitsForm::BitsChanged() {
    const mifare_access::Conditions c = Conditions();
    for (int x = 1; x <= 3; ++x) {
        for (int block = 0; block < 4; ++block) {
            const int bit = mifare_access::Bit(c, x, block);
            shown_[size_t(x - 1)][size_t(block)][0]->setText(QString::number(bit));
            shown_[size_t(x - 1)][size_t(block)][1]->setText(QString::number(1 - bit));
        }
    }
    etAccessBits_->setText(QString::fromStdString(mifare_access::AccessText(mifare_access::Encode(c))));
    QStringList memo;
    for (const std::string &line : mifare_access::Explanation(c))
        memo << QString::fromStdString(line);
    memo_->setPlainText(memo.join('\n'));
}

void TModifyAccessBitsForm::ParseClick() {
    const auto bytes = mifare_access::ParseAccessText(edtAccessBitsEdit_->text().toStdString());
    if (!bytes) {
        bench_.ShowMessage(Workbench::MessageKind::Warning, windowTitle(),
                           QStringLiteral("The access bits must be hex digits (0-9, A-F)."));
        return;
    }
    const auto conditions = mifare_access::Decode(*bytes);
    if (!conditions) {
        bench_.ShowMessage(Workbench::MessageKind::Warning, windowTitle(),
                           QStringLiteral("The AccessBit Invalid, try agin !!!"));
        return;
    }
    for (int x = 1; x <= 3; ++x) {
        for (int block = 0; block < 4; ++block) {
            QSpinBox *bit = bits_[size_t(x - 1)][size_t(block)];
            const QSignalBlocker blocker(bit);
            bit->setValue(mifare_access::Bit(*conditions, x, block));
        }
    }
    BitsChanged();
}

QString TModifyAccessBitsForm::AccessText() const {
    return etAccessBits_->text();
}

}  // namespace qxtool
