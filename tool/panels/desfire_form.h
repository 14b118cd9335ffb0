// Building blocks shared by the sub-pages of the DESFire EV1 page: edits with
// the hex and decimal key filters, the CID spin edits, indexed radio groups
// (crypto method, communication setting), and checked reading of the page's
// numeric and hex edits.
#pragma once

#include <QByteArray>
#include <QGroupBox>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "hex_key_filter.h"
#include "hex_pairs.h"
#include "page_widgets.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qxtool {

class Workbench;

namespace desfire {

// A line edit named name whose keys pass the filter (hex digits turned upper
// case, or decimal digits; Backspace passes; Enter moves the focus on).
QLineEdit *FilteredEdit(const char *name, KeyFilter::Kind filter, int maxLength, const QString &text = {});
// A decimal edit (numbers, offsets, lengths, sizes): at most maxLength digits.
QLineEdit *DecimalEdit(const char *name, const char *text, int maxLength = 8);
// "CID": 0 to 14, 1 at start.
QSpinBox *CidSpin(const char *name);
QLabel *Caption(const QString &text, QWidget *buddy);

inline const QStringList kCryptoItems = {QStringLiteral("DES/3DES"), QStringLiteral("3Key 3DES"),
                                         QStringLiteral("AES")};
inline const QStringList kCryptoShortItems = {QStringLiteral("(3)DES"), QStringLiteral("3K3DES"),
                                              QStringLiteral("AES")};
inline const QStringList kCommItems = {QStringLiteral("Plain Data"), QStringLiteral("MACing Check"),
                                       QStringLiteral("Encryption")};
inline const QStringList kFileTypeItems = {QStringLiteral("Standard Data"), QStringLiteral("Backup Data"),
                                           QStringLiteral("Value"), QStringLiteral("Linear Record"),
                                           QStringLiteral("Cyclic Record")};
constexpr int kAes = 2;
constexpr int kEncryption = 2;

// Communication setting: item index 0, 1, 2 travels as 0, 1, 3; back from the
// card 0 and 2 show as "Plain Data", 1 "MACing Check", 3 "Encryption", others
// as no item (-1).
int CommCode(int index);
int CommIndex(int code);

// A group box of radio buttons whose checked one is an index (-1: none).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const char *name, const QString &title, const QStringList &items, int checked, int columns = 1);
    int Index() const;
    void SetIndex(int index);  // -1 clears the group
    QString ItemText(int index) const;

signals:
    void indexChanged(int index);

private:
    QButtonGroup *buttons_;
};

// Reads the numbers and hex texts of one action. The first bad input stops the
// action: it logs what is wrong as a status line, Ok() turns false and later
// reads return 0 or nothing without logging again.
class InputReader {
public:
    explicit InputReader(Workbench &bench) : bench_(bench) {}
    bool Ok() const { return ok_; }
    qint64 Decimal(const QLineEdit *edit, qint64 min, qint64 max);
    qint64 Hex(const QLineEdit *edit, qint64 min, qint64 max);
    // Hex digit pairs without separators; a trailing odd digit is ignored.
    QByteArray HexPairs(const QString &text);
    QByteArray HexPairs(const QLineEdit *edit);

private:
    qint64 Number(const QLineEdit *edit, int base, qint64 min, qint64 max);
    void Fail(const QString &message);

    Workbench &bench_;
    bool ok_ = true;
};

// The output of the reads that may return up to 8192 bytes (filled on a worker).
constexpr int kReadBufferSize = 8192;
struct ReadBuffer {
    std::vector<quint8> data = std::vector<quint8>(kReadBufferSize);
    int32_t count = 0;
    int Count() const { return std::clamp<int>(count, 0, kReadBufferSize); }
};

// A 24-bit AID as six upper-case hex digits.
QString AidHex(quint32 aid);

// The two edits of one AID follow each other: a hex change sets the decimal
// edit ("0" when empty), a decimal change the hex edit ("000000" when empty).
void PairAidEdits(QLineEdit *hex, QLineEdit *decimal);

// Status, then detail lines (unnumbered). withBlank adds the line of one
// blank that most buttons write between the call and its status.
void Report(Workbench &bench, const QString &status, const QStringList &details = {}, bool withBlank = true);

// The library reader the page's calls go to: the workbench drives the default one.
constexpr int kWorkbenchReader = 0;
// A long read that Stop ended (code QXAPI_ERR_CANCELLED): one status line, "<call> stopped: N bytes
// received". True when code says the read was stopped.
bool ReportStopped(Workbench &bench, const QString &call, int code, const ReadBuffer &buffer);

}  // namespace desfire
}  // namespace qxtool
