#include "kite_tessera_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>

#include "config_widgets.h"
#include "des_block.h"
#include "hex_text.h"
#include "page_widgets.h"
#include "workbench.h"

namespace qxtool {

namespace {

const QString kZeros(16, QLatin1Char('0'));

QString BlockText(const std::uint8_t block[8]) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(block), 8).toHex().toUpper());
}

QLineEdit *BlockEdit(const char *name, const QString &text, bool readOnly) {
    auto *e = NamedEdit(name, text, 16);
    if (readOnly)
        MarkReadOnly(e);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(18, QLatin1Char('D'))));
    return e;
}

// One row: the step it belongs to (or nothing), the caption, the edit and its button.
void AddRow(QGridLayout *grid, const QString &step, const QString &label, QLineEdit *edit,
            QPushButton *button = nullptr) {
    const int row = grid->rowCount();
    if (!step.isEmpty())
        grid->addWidget(new QLabel(step), row, 0);
    grid->addWidget(CaptionFor(label, edit), row, 1);
    grid->addWidget(edit, row, 2);
    if (button != nullptr)
        grid->addWidget(button, row, 3);
}

}  // namespace

KiteTesseraPage::KiteTesseraPage(Workbench &bench, QWidget *parent) : QWidget(parent), bench_(bench) {
    const QString factoryKey = StartSetting("KiteTessera", "FactoryReaderKey", kDefaultFactoryReaderKey);
    // The two protocols one above the other, so that the page fits beside the log.
    auto *grid = new QGridLayout(this);
    grid->addWidget(CreateHostProvesGroup(factoryKey), 0, 0);
    grid->addWidget(CreateReaderProvesGroup(factoryKey), 1, 0);
    grid->addWidget(CreateResultGroup(), 2, 0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
}

QGroupBox *KiteTesseraPage::CreateHostProvesGroup(const QString &factoryKey) {
    auto *group = NamedGroup("GroupHostProves", QStringLiteral("Step 1 to Step 3: the host proves the reader key"));
    readerKey_ = BlockEdit("EdReaderKey", factoryKey, false);
    randomNum_ = BlockEdit("EdRandomNUM", kZeros, true);
    desKey_ = BlockEdit("EdDESKey", kZeros, true);
    auto *setKey = NamedButton("SetKiteReaderKey", QStringLiteral("SetKiteReaderKey"));
    auto *getRandom = NamedButton("GetKiteReaderRandomNUM", QStringLiteral("GetKiteReaderRandomNUM"));
    auto *authenticate = NamedButton("AuthenticationKiteDESKey", QStringLiteral("AuthenticationKiteDESKey"));
    auto *grid = new QGridLayout(group);
    AddRow(grid, QStringLiteral("Step 1"), QStringLiteral("ReaderKey(8 BYTE)"), readerKey_, setKey);
    AddRow(grid, QStringLiteral("Step 2"), QStringLiteral("RandomNUM(8 BYTE)"), randomNum_, getRandom);
    AddRow(grid, {}, QStringLiteral("DESKey(8 BYTE)"), desKey_);
    grid->addWidget(new QLabel(QStringLiteral("Step 3")), grid->rowCount(), 0);
    grid->addWidget(authenticate, grid->rowCount() - 1, 3);
    grid->setColumnStretch(4, 1);
    connect(setKey, &QPushButton::clicked, this, &KiteTesseraPage::SetKiteReaderKeyClick);
    connect(getRandom, &QPushButton::clicked, this, &KiteTesseraPage::GetKiteReaderRandomNUMClick);
    connect(authenticate, &QPushButton::clicked, this, &KiteTesseraPage::AuthenticationKiteDESKeyClick);
    return group;
}

QGroupBox *KiteTesseraPage::CreateReaderProvesGroup(const QString &factoryKey) {
    auto *group =
        NamedGroup("GroupReaderProves", QStringLiteral("Step 1 and Step 2: the reader proves the reader key"));
    readerKey1_ = BlockEdit("EdReaderKey1", factoryKey, false);
    hostRandom_ = BlockEdit("EdHostRandom", factoryKey, false);
    hostDes_ = BlockEdit("EdHostDES", kZeros, true);
    kiteDes_ = BlockEdit("EdKiteDES", kZeros, true);
    auto *setKey = NamedButton("SetKiteReaderKey1", QStringLiteral("SetKiteReaderKey1"));
    auto *getRandom = NamedButton("GetHostRandom", QStringLiteral("GetHostRandom"));
    auto *getDes = NamedButton("GetKiteDesKey", QStringLiteral("GetKiteDesKey"));
    auto *compare = NamedButton("Compare", QStringLiteral("Compare"));
    auto *grid = new QGridLayout(group);
    AddRow(grid, QStringLiteral("Step 1"), QStringLiteral("ReaderKey(8 BYTE)"), readerKey1_, setKey);
    AddRow(grid, QStringLiteral("Step 2"), QStringLiteral("Host Random(8 BYTE)"), hostRandom_, getRandom);
    AddRow(grid, {}, QStringLiteral("Host DES(Host Random)(8 BYTE)"), hostDes_, getDes);
    AddRow(grid, {}, QStringLiteral("Kite DES(Host Random)(8 BYTE)"), kiteDes_, compare);
    grid->setColumnStretch(4, 1);
    // Both protocols have a "ReaderKey(8 BYTE)": the second one's name says which it is.
    readerKey1_->setAccessibleName(QStringLiteral("ReaderKey(8 BYTE) of the reader proof"));
    connect(setKey, &QPushButton::clicked, this, &KiteTesseraPage::SetKiteReaderKey1Click);
    connect(getRandom, &QPushButton::clicked, this, &KiteTesseraPage::GetHostRandomClick);
    connect(getDes, &QPushButton::clicked, this, &KiteTesseraPage::GetKiteDesKeyClick);
    connect(compare, &QPushButton::clicked, this, &KiteTesseraPage::CompareClick);
    return group;
}

QGroupBox *KiteTesseraPage::CreateResultGroup() {
    auto *group = NamedGroup("GroupAuthResult", QStringLiteral("Result"));
    result_ = BlockEdit("EdAuthTimes", QStringLiteral("0"), true);
    resultLabel_ = new QLabel(QStringLiteral("Auth failed!!"));
    resultLabel_->setObjectName(QStringLiteral("LbAuthResult"));
    auto *errorTimes = NamedButton("GetKiteAuthErrorTimes", QStringLiteral("GetKiteAuthErrorTimes"));
    auto *grid = new QGridLayout(group);
    AddCaptionRow(grid, 0, QStringLiteral("Auth success times"), result_);
    grid->addWidget(errorTimes, 0, 2);
    grid->addWidget(resultLabel_, 0, 3);
    grid->setColumnStretch(4, 1);
    connect(result_, &QLineEdit::textChanged, this, [this](const QString &text) {
        resultLabel_->setText(text == QLatin1String("8") ? QStringLiteral("Auth success!!")
                                                         : QStringLiteral("Auth failed!!"));
    });
    connect(errorTimes, &QPushButton::clicked, this, &KiteTesseraPage::GetKiteAuthErrorTimesClick);
    return group;
}

// Every block on this page is eight bytes: a text of other than 16 hex digits is refused, never
// padded (a short reader key written with zeros would lock the host out of the reader).
bool KiteTesseraPage::ReadBlock(const QLineEdit *edit, std::uint8_t block[8]) {
    std::fill(block, block + 8, 0);
    const QString text = edit->text();
    bool valid = text.size() == 16;
    for (const QChar c : text)
        valid = valid && c.unicode() < 128 && HexDigitValue(static_cast<char>(c.unicode())) < 16;
    if (!valid) {
        // The text is not echoed: it may be a reader key.
        bench_.LogStatus(FieldName(edit) + QStringLiteral(" - needs 16 hex digits (0-9, A-F); nothing was sent"));
        return false;
    }
    const std::vector<std::uint8_t> bytes = PackedHexToBytes(text.toLatin1().constData());
    std::copy(bytes.begin(), bytes.end(), block);
    return true;
}

bool KiteTesseraPage::Encrypt(const std::uint8_t block[8], const QLineEdit *keyEdit, QLineEdit *target) {
    std::uint8_t key[8], out[8];
    if (!ReadBlock(keyEdit, key))
        return false;
    DesBlock(kDesEncrypt, block, key, out);
    target->setText(BlockText(out));
    return true;
}

void KiteTesseraPage::SetKiteReaderKeyClick() {
    std::uint8_t key[8];
    if (!ReadBlock(readerKey_, key))
        return;
    const int code = bench_.Api().SetKiteReaderKey(bench_.state.deviceAddress, key);
    if (code == 0)
        bench_.LogStatus(QStringLiteral("SetKiteReaderKey (OK)!"));
    else
        bench_.LogResult(code, QStringLiteral("SetKiteReaderKey -"));
}

void KiteTesseraPage::GetKiteReaderRandomNUMClick() {
    std::uint8_t key[8];
    if (!ReadBlock(readerKey_, key))
        return;
    std::uint8_t random[kReplyBufferSize] = {};
    const int code = bench_.Api().GetKiteReaderRandomNUM(bench_.state.deviceAddress, random);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("GetKiteReaderRandomNUM -"));
        return;
    }
    randomNum_->setText(BlockText(random));
    Encrypt(random, readerKey_, desKey_);
    bench_.LogStatus(QStringLiteral("GetKiteReaderRandomNUM (OK)!"));
}

void KiteTesseraPage::AuthenticationKiteDESKeyClick() {
    std::uint8_t block[8];
    if (!ReadBlock(desKey_, block))
        return;
    int32_t count = 0;
    const int code = bench_.Api().AuthenticationKiteDESKey(bench_.state.deviceAddress, block, &count);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("AuthenticationKiteDESKey -"));
        return;
    }
    bench_.LogStatus(QStringLiteral("AuthenticationKiteDESKey (OK)!"));
    result_->setText(QString::number(count));
}

void KiteTesseraPage::SetKiteReaderKey1Click() {
    std::uint8_t key[8];
    if (!ReadBlock(readerKey1_, key))
        return;
    const int code = bench_.Api().SetKiteReaderKey1(bench_.state.deviceAddress, key);
    if (code == 0)
        bench_.LogStatus(QStringLiteral("SetKiteReaderKey (OK)!"));
    else
        bench_.LogResult(code, QStringLiteral("SetKiteReaderKey -"));
}

void KiteTesseraPage::GetHostRandomClick() {
    std::uint8_t random[8];
    for (std::uint8_t &b : random)
        b = static_cast<std::uint8_t>(QRandomGenerator::system()->bounded(256));
    std::uint8_t key[8];
    if (!ReadBlock(readerKey1_, key))
        return;
    hostRandom_->setText(BlockText(random));
    Encrypt(random, readerKey1_, hostDes_);
}

void KiteTesseraPage::GetKiteDesKeyClick() {
    std::uint8_t block[8];
    if (!ReadBlock(hostRandom_, block))
        return;
    std::uint8_t answer[kReplyBufferSize] = {};
    const int code = bench_.Api().GetKiteDesKey(bench_.state.deviceAddress, block, answer);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("GetKiteDesKey -"));
        return;
    }
    kiteDes_->setText(BlockText(answer));
    bench_.LogStatus(QStringLiteral("GetKiteDesKey (OK)!"));
}

void KiteTesseraPage::CompareClick() {
    const bool same = hostDes_->text() == kiteDes_->text();
    QMessageBox::information(this, QStringLiteral("Prompt"), same ? QStringLiteral("Success") : QStringLiteral("Fail"),
                             QMessageBox::Ok);
}

void KiteTesseraPage::GetKiteAuthErrorTimesClick() {
    std::uint8_t count = 0;
    const int code = bench_.Api().GetKiteAuthTimeCount(bench_.state.deviceAddress, &count);
    if (code != 0) {
        bench_.LogResult(code, QStringLiteral("GetKiteAuthTimeCount -"));
        return;
    }
    result_->setText(QString::number(count));
    bench_.LogStatus(QStringLiteral("GetKiteAuthTimeCount (OK)!"));
}

}  // namespace qxtool
