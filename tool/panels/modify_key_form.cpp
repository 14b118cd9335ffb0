#include "modify_key_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace qxtool {

TModifyKeyForm::TModifyKeyForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ModifyKeyForm"));
    setWindowTitle(QStringLiteral("Modify Key"));
    etKeyA_ = new QLineEdit(QStringLiteral("FFFFFFFFFFFF"));
    etKeyA_->setObjectName(QStringLiteral("EtKEYA"));
    etKeyB_ = new QLineEdit(QStringLiteral("FFFFFFFFFFFF"));
    etKeyB_->setObjectName(QStringLiteral("EtKEYB"));
    for (QLineEdit *e : {etKeyA_, etKeyB_})
        e->setMinimumWidth(160);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("KEY A"), etKeyA_);
    form->addRow(QStringLiteral("KEY B"), etKeyB_);
    form->addRow(buttons);
}

QString TModifyKeyForm::KeyA() const {
    return etKeyA_->text().trimmed();
}

QString TModifyKeyForm::KeyB() const {
    return etKeyB_->text().trimmed();
}

QString TModifyKeyForm::JoinTrailer(const QString &keyA, const QString &oldTrailer, const QString &keyB) {
    return keyA.trimmed() + oldTrailer.mid(12, 8) + keyB.trimmed();
}

}  // namespace qxtool
