// "Modify access bits": the twelve access-condition bits of a sector's four
// blocks, their places (and inverses) in the three access bytes of the sector
// trailer, the resulting access text, "Parse" for a typed access text, an
// explanation of what the conditions allow, and the card family's two access
// tables.
#pragma once

#include <QDialog>
#include <array>

#include "access_bytes.h"

class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace qxtool {

class Workbench;

class TModifyAccessBitsForm : public QDialog {
    Q_OBJECT
public:
    explicit TModifyAccessBitsForm(Workbench &bench, QWidget *parent = nullptr);

    // Six hex digits, byte 6 first (what EtAccessBits shows).
    QString AccessText() const;

public slots:
    void ParseClick();

private:
    QWidget *CreateBitsPage();
    QWidget *CreateBitsGroup();
    QWidget *CreateBytesGroup();
    QWidget *CreateTextGroup();
    QWidget *CreateTrailerTablePage();
    QWidget *CreateDataTablePage();
    mifare_access::Conditions Conditions() const;
    void BitsChanged();

    Workbench &bench_;
    // bits_[x - 1][block]: the spin edit Cxy.
    std::array<std::array<QSpinBox *, 4>, 3> bits_{};
    // shown_[x - 1][block][0] shows Cxy, [1] its inverse.
    std::array<std::array<std::array<QLineEdit *, 2>, 4>, 3> shown_{};
    QLineEdit *etAccessBits_ = nullptr;
    QLineEdit *edtAccessBitsEdit_ = nullptr;
    QPlainTextEdit *memo_ = nullptr;
};

}  // namespace qxtool
