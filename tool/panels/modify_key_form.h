// "Modify Key": keys A and B of one sector trailer, 12 hex digits each.
#pragma once

#include <QDialog>

class QLineEdit;

namespace qxtool {

class TModifyKeyForm : public QDialog {
    Q_OBJECT
public:
    explicit TModifyKeyForm(QWidget *parent = nullptr);

    // The key texts as typed, blanks trimmed.
    QString KeyA() const;
    QString KeyB() const;

    // The trailer text of row 3 with these keys: key A + digits 13-20 of the
    // old trailer (access bytes and general-purpose byte) + key B.
    static QString JoinTrailer(const QString &keyA, const QString &oldTrailer, const QString &keyB);

private:
    QLineEdit *etKeyA_;
    QLineEdit *etKeyB_;
};

}  // namespace qxtool
