// The hex key filter on an edit: digits and A-F pass, a-f become A-F, every
// other printable key is dropped; editing and navigation keys pass.
#pragma once

#include <QObject>

class QLineEdit;

namespace qxtool {

class HexEditFilter : public QObject {
    Q_OBJECT
public:
    // Filters the keys typed into edit (the filter belongs to the edit).
    static void Install(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

}  // namespace qxtool
