#include "plover_fingerprint_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "config_widgets.h"

namespace qxtool {

namespace {

QPlainTextEdit *ReadOnlyMemo(const char *name) {
    auto *memo = new QPlainTextEdit;
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    return memo;
}

}  // namespace

PloverFingerprintPage::PloverFingerprintPage(Workbench &, QWidget *parent) : QWidget(parent) {
    auto *note = new QLabel(QStringLiteral("Note: These commands in the tab page are valid only for PloverXXX "));
    auto *enroll = NamedButton("btEnrollFingerprint", QStringLiteral("Enroll Fingerprint"));
    verify_ = NamedButton("btVerifyFingerprint", QStringLiteral("Verify Fingerprint"));
    verify_->setEnabled(false);
    auto *single = new QRadioButton(QStringLiteral("No MultipleEnroll"));
    single->setObjectName(QStringLiteral("rbNoMultipleEnroll"));
    single->setChecked(true);
    auto *multiple = new QRadioButton(QStringLiteral("MultipleEnroll"));
    multiple->setObjectName(QStringLiteral("rbMultipleEnroll"));
    auto *enrollLevel = NamedSpin("SpEnrollCallbackLevel", 1, 3, 2);
    auto *verifyLevel = NamedSpin("SpVerifyCallbackLevel", 1, 3, 2);
    enrollLevel->setAccessibleName(QStringLiteral("Enroll callback level"));
    verifyLevel->setAccessibleName(QStringLiteral("Verify callback level"));
    auto *security = NamedSpin("SpSecuritySetting", 1, 5, 1);
    templateData_ = ReadOnlyMemo("MemoTemplateData");
    auto *length = new QLabel(QStringLiteral("Length (Bytes) :"));
    length->setObjectName(QStringLiteral("LbTemplateLength"));
    information_ = ReadOnlyMemo("MemoReaderInformation");
    auto *clear = NamedButton("btClearInformation", QStringLiteral("Clear"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(note, 0, 0, 1, 4);
    grid->addWidget(single, 1, 0);
    grid->addWidget(multiple, 1, 1);
    AddCaptionRow(grid, 2, QStringLiteral("Callback Level"), enrollLevel);
    grid->addWidget(enroll, 2, 2);
    AddCaptionRow(grid, 3, QStringLiteral("Callback Level"), verifyLevel);
    grid->addWidget(verify_, 3, 2);
    AddCaptionRow(grid, 4, QStringLiteral("Security Setting"), security);
    grid->addWidget(CaptionFor(QStringLiteral("Fingerprint template data (in hex) "), templateData_), 5, 0, 1, 2);
    grid->addWidget(length, 5, 2);
    grid->addWidget(templateData_, 6, 0, 1, 4);
    grid->addWidget(CaptionFor(QStringLiteral("Information from Reader (Required User's Action )"), information_), 7, 0,
                    1, 3);
    grid->addWidget(clear, 7, 3);
    grid->addWidget(information_, 8, 0, 1, 4);

    connect(clear, &QPushButton::clicked, information_, &QPlainTextEdit::clear);
    connect(templateData_, &QPlainTextEdit::textChanged, this,
            [this] { verify_->setEnabled(!templateData_->toPlainText().isEmpty()); });
}

}  // namespace qxtool
