#include "about_box.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

#include "edition.h"

namespace qxtool {

TAboutBox::TAboutBox(const QString &notesPath, bool showPicture, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));

    auto label = [](const char *name, const QString &text) {
        auto *l = new QLabel(text);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto *productName = label("ProductName", QStringLiteral("Product Name RF Reader Demo"));
    version_ = label("Version", QStringLiteral("Version 3.00"));
    auto *label1 = label("Label1", QStringLiteral("Version Information"));
    firmwareLabel_ = label("Label2", QStringLiteral("Version: "));
    const QString fileVersion = VersionInfoValue(QStringLiteral("FileVersion"));
    if (fileVersion != QLatin1String("NULL"))
        version_->setText(QStringLiteral("Version: ") + fileVersion);

    notesEdit_ = new QTextEdit;
    notesEdit_->setObjectName(QStringLiteral("RichEdit1"));
    notesEdit_->setReadOnly(true);
    notesEdit_->setLineWrapMode(QTextEdit::NoWrap);
    notesEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFile notes(notesPath);
    if (notes.open(QIODevice::ReadOnly | QIODevice::Text)) {
        notesEdit_->setPlainText(QString::fromLocal8Bit(notes.readAll()));
    }

    auto *buttons = new QDialogButtonBox;
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    int column = 0;
    if (showPicture) {
        auto *picture = new QLabel;
        picture->setObjectName(QStringLiteral("ProgramIcon"));
        picture->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(48, 48));
        grid->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);
        column = 1;
    }
    grid->addWidget(productName, 0, column);
    grid->addWidget(version_, 1, column);
    grid->addWidget(label1, 2, column);
    grid->addWidget(firmwareLabel_, 3, column);
    grid->addWidget(notesEdit_, 4, 0, 1, column + 1);
    grid->addWidget(buttons, 5, 0, 1, column + 1);
    resize(420, 320);
}

void TAboutBox::SetFirmwareVersion(const QString &text) {
    firmwareLabel_->setText(QStringLiteral("Version: ") + text);
}

}  // namespace qxtool
