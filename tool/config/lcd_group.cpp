#include "lcd_group.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "config_widgets.h"
#include "hex_text.h"
#include "workbench.h"

namespace qxtool {

namespace {

constexpr int kLine2Position = 64;

}  // namespace

LcdGroup::LcdGroup(Workbench &bench, Model model, const QString &prefix, std::function<void()> beforeTalk,
                   QWidget *parent)
    : QGroupBox(model == Model::Finch ? QStringLiteral("LCD Display") : QStringLiteral("LCD Display (for Kite-X-2A)"),
                parent),
      bench_(bench),
      model_(model),
      beforeTalk_(std::move(beforeTalk)) {
    setObjectName(prefix + QStringLiteral("LcdGroup"));
    if (model_ == Model::Finch) {
        line1_ = HexDigitsEdit(PrefixedName(prefix, "LcdLine1").constData(), QString(), 32);
        line2_ = HexDigitsEdit(PrefixedName(prefix, "LcdLine2").constData(), QString(), 32);
    } else {
        line1_ = NamedEdit(PrefixedName(prefix, "LcdLine1").constData(), QString(16, QLatin1Char(' ')), 16);
        line2_ = NamedEdit(PrefixedName(prefix, "LcdLine2").constData(), QString(16, QLatin1Char(' ')), 16);
    }
    logo_ = NamedEdit(PrefixedName(prefix, "LcdLogo").constData(), QStringLiteral("  Mifare Reader "), 16);
    for (QLineEdit *edit : {line1_, line2_, logo_})
        edit->setMinimumWidth(
            edit->fontMetrics().horizontalAdvance(QString(std::min(edit->maxLength(), 16) + 2, QLatin1Char('D'))));
    auto *writeLcd = NamedButton(PrefixedName(prefix, "WriteLcd").constData(), QStringLiteral("Write LCD"));
    auto *writeLogo = NamedButton(PrefixedName(prefix, "WriteLogo").constData(), QStringLiteral("Write Logo"));
    MarkSettingsWriter(writeLogo);

    auto *grid = new QGridLayout(this);
    AddCaptionRow(grid, 0, QStringLiteral("Line 1"), line1_);
    AddCaptionRow(grid, 1, QStringLiteral("Line 2"), line2_);
    grid->addWidget(writeLcd, 0, 2, 2, 1);
    AddCaptionRow(grid, 2, QStringLiteral("Logo"), logo_);
    grid->addWidget(writeLogo, 2, 2);
    if (model_ != Model::Kite) {
        beep_ = NamedButton(PrefixedName(prefix, "BeepLed").constData(), Text("Str49", "Beep&&LED Disable"));
        MarkSettingsWriter(beep_);
        grid->addWidget(beep_, 3, 2);
        connect(beep_, &QPushButton::clicked, this, &LcdGroup::BeepClick);
    }
    connect(writeLcd, &QPushButton::clicked, this, &LcdGroup::WriteLcdClick);
    connect(writeLogo, &QPushButton::clicked, this, &LcdGroup::WriteLogoClick);
    connect(&bench_, &Workbench::languageApplied, this, &LcdGroup::ApplyLanguage);
}

QString LcdGroup::Text(const char *key, const char *builtIn) const {
    return bench_.LookupText("Messages", key, builtIn);
}

void LcdGroup::ApplyLanguage() {
    if (beep_ != nullptr)
        beep_->setText(Text("Str49", "Beep&&LED Disable"));
}

QByteArray LcdGroup::LogoBytes() const {
    QByteArray bytes = logo_->text().toLatin1().left(16);
    bytes.append(16 - bytes.size(), ' ');
    return bytes;
}

QByteArray LcdGroup::HexLine(QLineEdit *edit) const {
    if (edit->text().size() % 2 != 0)
        edit->setText(edit->text() + QLatin1Char('0'));
    const std::vector<std::uint8_t> bytes = PackedHexToBytes(edit->text().toLatin1().constData());
    QByteArray line(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(std::min<size_t>(bytes.size(), 16)));
    line.append(16 - line.size(), ' ');
    return line;
}

void LcdGroup::WriteLogoClick() {
    if (beforeTalk_)
        beforeTalk_();
    const QByteArray logo = LogoBytes();
    const int code =
        bench_.Api().LcdDisplayLogo(bench_.state.deviceAddress, reinterpret_cast<const uint8_t *>(logo.data()));
    if (model_ != Model::Kite) {
        bench_.LogResult(code, Text("Str46", "change LOG -"));
    } else if (code == 0) {
        bench_.LogStatus(QStringLiteral("change LOG (OK)!"));
    } else {
        bench_.LogResult(code, QStringLiteral(" change LOG -"));
    }
}

void LcdGroup::WriteLcdClick() {
    if (beforeTalk_)
        beforeTalk_();
    const int address = bench_.state.deviceAddress;
    int code = 0;
    if (model_ == Model::Finch) {
        const QByteArray first = HexLine(line1_), second = HexLine(line2_);
        bench_.Api().LcdDisplay(address, 0, 16, first.constData());
        code = bench_.Api().LcdDisplay(address, kLine2Position, 16, second.constData());
    } else {
        const QByteArray first = line1_->text().toLatin1().left(16), second = line2_->text().toLatin1().left(16);
        bench_.Api().LcdDisplay(address, 0, static_cast<int>(first.size()), first.constData());
        code = bench_.Api().LcdDisplay(address, kLine2Position, static_cast<int>(second.size()), second.constData());
    }
    if (model_ != Model::Kite) {
        bench_.LogResult(code, Text("Str47", "change LCD display -"));
    } else if (code == 0) {
        bench_.LogStatus(QStringLiteral(" change LCD display (OK)!"));
    } else {
        bench_.LogResult(code, QStringLiteral("change LCD display -"));
    }
}

void LcdGroup::BeepClick() {
    if (beforeTalk_)
        beforeTalk_();
    const bool switchOn = beep_->text() == Text("Str48", "Beep&&LED Enable");
    beep_->setText(switchOn ? Text("Str49", "Beep&&LED Disable") : Text("Str48", "Beep&&LED Enable"));
    const int code = bench_.Api().SetWiegandStatus(bench_.state.deviceAddress, switchOn ? 19 : 17);
    if (model_ == Model::Finch) {
        bench_.LogResult(
            code, switchOn ? Text("Str50", "Enable Beep & LED fails") : Text("Str51", "Disenable Beep & LED fails"));
    } else {
        bench_.LogResult(code, beep_->text());
    }
}

}  // namespace qxtool
