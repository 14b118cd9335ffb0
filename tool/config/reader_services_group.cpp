#include "reader_services_group.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "config_widgets.h"
#include "reader_service_actions.h"
#include "workbench.h"

namespace qxtool {

ReaderServicesGroup::ReaderServicesGroup(Workbench &bench, const QString &prefix, int parts, const Names &names,
                                         std::function<void()> stopLoop, std::function<void()> openDefaults)
    : QGroupBox(QStringLiteral("Reader")), bench_(bench), stopLoop_(std::move(stopLoop)) {
    setObjectName(prefix + QStringLiteral("Reader"));
    auto name = [&prefix](const char *before, const char *after) {
        return (QLatin1String(before) + prefix + QLatin1String(after)).toLatin1();
    };
    new QGridLayout(this);
    if (parts & kVersion) {
        version_ = NamedEdit(name("", "Version").constData(), QString());
        version_->setAccessibleName(QStringLiteral("Firmware version"));
        auto *button = NamedButton(name("bt", "Version").constData(), QStringLiteral("Get Firmware Version"));
        AddRow(button, version_);
        connect(button, &QPushButton::clicked, this, [this] {
            stopLoop_();
            GetFirmwareVersionInto(bench_, version_);
        });
    }
    if (parts & kSerial) {
        serial_ = NamedEdit(name("", "Serial").constData(), QString(), 8);
        serial_->setAccessibleName(QStringLiteral("Serial number"));
        auto *button = NamedButton(names.serialButton, QStringLiteral("Get Serial Number"));
        AddRow(button, serial_);
        connect(button, &QPushButton::clicked, this, [this] { emit bench_.serialNumberRequested(); });
        connect(&bench_, &Workbench::readerSerialRead, this, [this](int, const QString &s) { serial_->setText(s); });
    }
    if (parts & kGetKey) {
        keys_ = NamedEdit(name("", "Keys").constData(), QString(), 8);
        keys_->setAccessibleName(QStringLiteral("Key"));
        auto *button = NamedButton(name("bt", "GetKey").constData(), QStringLiteral("GetKey"));
        AddRow(button, keys_);
        connect(button, &QPushButton::clicked, this, [this] {
            stopLoop_();
            GetKeyInto(bench_, keys_);
        });
    }
    if (parts & (kCExt | kCExtHidden)) {
        auto *delay = NamedSpin(name("", "Delay").constData(), 0, 255, 3);
        delay->setAccessibleName(QStringLiteral("C_Ext delay"));
        auto *button = NamedButton(name("bt", "ActiveC_Ext").constData(), QStringLiteral("Active C_Ext"));
        AddRow(button, delay);
        // A model without the C_Ext line keeps the controls hidden.
        button->setVisible(!(parts & kCExtHidden));
        delay->setVisible(!(parts & kCExtHidden));
        connect(button, &QPushButton::clicked, this, [this, delay] {
            stopLoop_();
            ActiveCExt(bench_, delay->value());
        });
    }
    QPushButton *reset = nullptr, *defaults = nullptr;
    if (parts & kReset) {
        reset = NamedButton(names.resetButton, QStringLiteral("Reset"));
        connect(reset, &QPushButton::clicked, this, [this] { emit bench_.readerResetRequested(); });
    }
    if (parts & kDefault) {
        defaults = NamedButton(name("bt", "Default").constData(), QString::fromLatin1(names.defaultCaption));
        connect(defaults, &QPushButton::clicked, this, [this, openDefaults = std::move(openDefaults)] {
            stopLoop_();
            openDefaults();
        });
    }
    if (reset != nullptr || defaults != nullptr)
        AddRow(reset, defaults);
}

void ReaderServicesGroup::AddRow(QWidget *button, QWidget *other) {
    auto *grid = static_cast<QGridLayout *>(layout());
    const int row = grid->rowCount();
    if (button != nullptr)
        grid->addWidget(button, row, 0);
    if (other != nullptr)
        grid->addWidget(other, row, 1);
}

}  // namespace qxtool
