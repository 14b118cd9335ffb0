#include "kite_config_tool_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "auto_read_group.h"
#include "auto_read_switch.h"
#include "config_widgets.h"
#include "default_setting_dialog.h"
#include "hex_pairs.h"
#include "kite_config_page.h"
#include "kite_option_group.h"
#include "lcd_group.h"
#include "reader_services_group.h"
#include "reader_setup_group.h"
#include "workbench.h"

namespace qxtool {

namespace {

QStringList SpecialBlockItems() {
    QStringList items{"0", "1", "2", "4", "5", "6", "8", "9", "10", "12", "13", "14", "15"};
    for (int i = 16; i <= 40; ++i)
        items << QString::number(i);
    items << QStringLiteral("31");  // as the reader's tool has always listed it
    for (int i = 42; i <= 63; ++i)
        items << QString::number(i);
    return items;
}

constexpr int kFrameSerialOutput = 3;  // "<STX><Data1><Data2><ETX>"

}  // namespace

KiteConfigToolPage::KiteConfigToolPage(Workbench &bench, QWidget *parent)
    : QWidget(parent),
      bench_(bench),
      special_(StartSetting("Config", "SQLeixbngvln", "") == QLatin1String("SQLeixbngvln")) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(new ReaderSetupGroup(bench_, QStringLiteral("KiteTool"), [this] { StopLoop(); }), 0, 0);
    grid->addWidget(CreateOptionGroup(), 1, 0);
    auto *run = new AutoReadGroup(
        bench_, this, QStringLiteral("KiteTool"), [this] { SetClick(); }, true);
    loop_ = run->Loop();
    grid->addWidget(run, 2, 0);
    grid->addWidget(new LcdGroup(bench_, LcdGroup::Model::KiteTool, QStringLiteral("KiteTool"), [this] { StopLoop(); }),
                    0, 1);
    grid->addWidget(CreateReaderGroup(), 1, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    ApplyStartValues();
    connect(&bench_, &Workbench::continuousReadsStopRequested, this, &KiteConfigToolPage::StopLoop);
}

QGroupBox *KiteConfigToolPage::CreateOptionGroup() {
    options_ = new KiteOptionGroup(KiteOptionGroup::Variant::Kite, QStringLiteral("KiteTool"));
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             options_->ReaderEnable(), options_->RequestIdle(), options_->ReadCardIndicate(), options_->External(),
             options_->UartOut(), options_->KeyBeep(), options_->KeyOutput(), options_->Block(), options_->KeyA(),
             options_->Iso15693Block()})
        options_->HideControl(hidden);
    if (special_) {
        options_->SerialOutput()->addItem(QStringLiteral("<STX><Data1><Data2><ETX>"));
        options_->Format()->addItems({QStringLiteral("wiegand37"), QStringLiteral("Clock & Data 10AD")});
    }
    auto *grid = qobject_cast<QGridLayout *>(options_->layout());
    grid->addWidget(CreatePanel(standardPanel_, false), grid->rowCount(), 0, 1, 3);
    grid->addWidget(CreatePanel(specialPanel_, true), grid->rowCount(), 0, 1, 3);
    standardPanel_.widget->setVisible(!special_);
    specialPanel_.widget->setVisible(special_);
    connect(options_->SerialOutput(), &QComboBox::currentIndexChanged, this, &KiteConfigToolPage::ShowDataWindowState);
    return options_;
}

QWidget *KiteConfigToolPage::CreatePanel(Panel &panel, bool special) {
    const QString prefix = special ? QStringLiteral("KiteToolSpecial") : QStringLiteral("KiteToolStandard");
    auto name = [&prefix](const char *what) { return PrefixedName(prefix, what); };
    panel.widget = new QWidget;
    panel.widget->setObjectName(prefix + QStringLiteral("Panel"));
    panel.keyOutput = NamedList(name("KeyOutput").constData(), KeyOutputItems());
    panel.iso15693 = NamedList(name("Iso15693Block").constData(), Iso15693BlockItems());
    panel.keyA = NamedEdit(name("KeyA").constData(), QStringLiteral("FF FF FF FF FF FF"), 17);
    QWidget *block = nullptr;
    if (special)
        block = panel.blockList = NamedList(name("Block").constData(), SpecialBlockItems());
    else
        block = panel.blockEdit = DigitsEdit(name("Block").constData(), QStringLiteral("0"));
    auto *grid = new QGridLayout(panel.widget);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char *, QWidget *> rows[] = {{"Mifare Block", block},
                                                       {"Key A", panel.keyA},
                                                       {"Key Output", panel.keyOutput},
                                                       {"ISO15693 Block", panel.iso15693}};
    for (const auto &[label, control] : rows) {
        const int row = grid->rowCount();
        AddCaptionRow(grid, row, QString::fromLatin1(label), control);
    }
    if (special)
        grid->addWidget(CreateDataWindows(), grid->rowCount(), 0, 1, 2);
    return panel.widget;
}

QWidget *KiteConfigToolPage::CreateDataWindows() {
    auto *box = new QWidget;
    data1Start_ = NamedSpin("SpData1Start", 0, 120, 0);
    data1Len_ = NamedSpin("SpData1Len", 4, 32, 4);
    data2Start_ = NamedSpin("SpData2Start", 0, 120, 0);
    data2Len_ = NamedSpin("SpData2Len", 4, 32, 4);
    read_ = NamedButton("btKiteToolRead", QStringLiteral("Read"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    AddCaptionRow(grid, 0, QStringLiteral("Data1 Start"), data1Start_);
    grid->addWidget(CaptionFor(QStringLiteral("Data1 Len"), data1Len_), 0, 2);
    grid->addWidget(data1Len_, 0, 3);
    AddCaptionRow(grid, 1, QStringLiteral("Data2 Start"), data2Start_);
    grid->addWidget(CaptionFor(QStringLiteral("Data2 Len"), data2Len_), 1, 2);
    grid->addWidget(data2Len_, 1, 3);
    grid->addWidget(read_, 0, 4, 2, 1);
    connect(read_, &QPushButton::clicked, this, &KiteConfigToolPage::ReadClick);
    return box;
}

QGroupBox *KiteConfigToolPage::CreateReaderGroup() {
    ReaderServicesGroup::Names names;
    names.serialButton = "Button1";
    names.resetButton = "Button6";
    names.defaultCaption = "Default";
    using G = ReaderServicesGroup;
    return new G(
        bench_, QStringLiteral("KiteTool"), G::kVersion | G::kSerial | G::kGetKey | G::kCExt | G::kReset | G::kDefault,
        names, [this] { StopLoop(); },
        [this] {
            if (auto *kite = qobject_cast<KiteConfigPage *>(bench_.PageNamed(QStringLiteral("TabKiteConfig"))))
                kite->StopLoop();
            DefaultSettingDialog::Open(bench_, this, [this] { ApplyStartValues(); });
        });
}

void KiteConfigToolPage::ApplyStartValues() {
    options_->RestoreDefaults();
    options_->External()->setChecked(true);  // hidden, and ticked like the other hidden boxes
    for (const Panel *p : {&standardPanel_, &specialPanel_}) {
        p->keyOutput->setCurrentIndex(0);
        p->iso15693->setCurrentIndex(0);
        p->keyA->setText(QStringLiteral("FF FF FF FF FF FF"));
    }
    standardPanel_.blockEdit->setText(QStringLiteral("0"));
    specialPanel_.blockList->setCurrentIndex(0);
    data1Start_->setValue(0);
    data1Len_->setValue(special_ ? 32 : 4);
    data2Start_->setValue(0);
    data2Len_->setValue(special_ ? 8 : 4);
    if (special_) {
        options_->SerialOutput()->setCurrentIndex(1);  // "HEX"
        options_->Format()->setCurrentIndex(10);       // "Clock & Data 10"
        options_->CsnReverse()->setChecked(true);
    }
    ShowDataWindowState();
}

void KiteConfigToolPage::ShowDataWindowState() {
    const bool framed = options_->SerialOutput()->currentIndex() == kFrameSerialOutput;
    for (QWidget *w : std::initializer_list<QWidget *>{data1Start_, data1Len_, data2Start_, data2Len_, read_})
        w->setEnabled(framed);
}

void KiteConfigToolPage::StopLoop() {
    if (loop_ != nullptr)
        loop_->StopIfRunning();
}

void KiteConfigToolPage::SetClick() {
    StopLoop();
    const Panel &panel = Visible();
    int block = 0;
    std::uint8_t key[6] = {};
    if (panel.blockList != nullptr)
        block = panel.blockList->currentText().toInt();
    else if (!ReadBlockNumber(bench_, panel.blockEdit, &block))
        return;
    if (!ReadSeparatedKey(bench_, panel.keyA, key))
        return;
    KiteOutputOptions o = options_->Options();
    o.block = block;
    o.keyOutputIndex = panel.keyOutput->currentIndex();
    o.iso15693Block = panel.iso15693->currentText().toInt();
    o.dataWindows = {data1Start_->value(), data1Len_->value(), data2Start_->value(), data2Len_->value()};
    KiteSendTexts texts;
    texts.storeError = " MF_StoreKeyToEE() error. ";
    SendKiteSettings(bench_, BuildKiteSettings(o), key, texts);
}

void KiteConfigToolPage::ReadClick() {
    const std::uint8_t params[5] = {
        static_cast<std::uint8_t>(specialPanel_.blockList->currentText().toInt()),
        static_cast<std::uint8_t>(data1Start_->value()), static_cast<std::uint8_t>(data1Len_->value()),
        static_cast<std::uint8_t>(data2Start_->value()), static_cast<std::uint8_t>(data2Len_->value())};
    std::uint8_t reply[kReplyBufferSize] = {};
    const int code = bench_.Api().Read_FormatData(bench_.state.deviceAddress, params[0], params[1], params[2],
                                                  params[3], params[4], reply, 0);
    bench_.Log().AppendLine(QString());
    if (code != 0) {
        bench_.Log().AppendLine(QStringLiteral("Read_FormatData error!"));
        return;
    }
    // The two data windows, in bits, rounded up to whole bytes each.
    const int count = (data1Len_->value() + 7) / 8 + (data2Len_->value() + 7) / 8;
    bench_.Log().AppendLine(QStringLiteral("Read_FormatData OK!"));
    bench_.Log().AppendLine(HexPairs(reply, count, QStringLiteral(", ")));
}

}  // namespace qxtool
