// The "ISO-1443B" page (TabISO14443B): an ISO 14443 Type B card through the reader - request,
// anticollision, attrib (select) and halt by PUPI, the reader's Type B mode, the 4-byte blocks
// through the generic exchange, and raw frames from the command boxes: `ComboBox_Data`
// (Generic_B, filled by the main window from the "Generic_B" settings section) and
// `ComboBox_DataEx` (Generic_BEx, section "Generic_B1"). A command sent that is not in its box yet
// is added to it and to its section as a key with an empty value.
#pragma once

#include <QByteArray>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace qxtool {

class SteppedTask;
class Workbench;

class TypeBPage : public QWidget {
    Q_OBJECT
public:
    explicit TypeBPage(Workbench &bench, QWidget *parent = nullptr);

public slots:
    void BtnRequestClick();
    void BtnAnticollClick();
    void BtnRequestABClick();
    void BtnSetTypeBClick();
    void BtnSelectClick();
    void BtnHaltClick();
    void BtnReadBlockClick();
    void BtnWriteBlockClick();
    void BtnReadAllClick();
    void BtnGenericBClick();
    void BtnGenericBExClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *CreateCardGroup();
    QGroupBox *CreateBlocksGroup();
    QGroupBox *CreateCommandGroup();

    void ShowAtqb(const uint8_t *atqb, int length);
    std::optional<QByteArray> Pupi();
    // The bytes of a command box's text up to its colon, or nothing with a status line.
    std::optional<QByteArray> CommandBytes(const QComboBox *box);
    // Adds a new command text to its box and to its settings section.
    void Remember(QComboBox *box, const char *section);
    std::optional<QByteArray> ReadBlock(int block);

    Workbench &bench_;
    QLineEdit *afi_, *pupi_, *attrib_, *atqb_, *blockData_, *timeout_;
    QCheckBox *wakeUp_, *crc_;
    QSpinBox *block_;
    QComboBox *commands_, *commandsEx_;
    QPushButton *readAll_, *stop_;
    QProgressBar *progress_;
    QPlainTextEdit *blocks_;
    SteppedTask *readTask_;
    bool exListLoaded_ = false;
};

}  // namespace qxtool
