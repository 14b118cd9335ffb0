// The "Wiegand Option" group of the Kite and Finch pages (the Raven page reads the Kite page's), and
// the Kite-style sending of a settings record: key A into the block's slot, then WiegandMode.
#pragma once

#include <QGroupBox>
#include <array>
#include <cstdint>

#include "wiegand_mode.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qxtool {

class Workbench;

// Reads a key A text of blank-separated pairs into 6 bytes (fewer pairs leave zeros). A text that is
// not such pairs shows the conversion error and gives false.
bool ReadSeparatedKey(Workbench &bench, const QLineEdit *edit, std::uint8_t key[6]);
// Reads a digits-only block edit; an empty one shows the conversion error and gives false.
bool ReadBlockNumber(Workbench &bench, const QLineEdit *edit, int *block);
// Data1 Start, Data1 Len, Data2 Start, Data2 Len from the Kite Config Tool page's spin edits
// (zeros when that page is missing).
std::array<int, 4> DataWindows(Workbench &bench);

// How a page words the outcome of a Kite-style send.
struct KiteSendTexts {
    const char *storeOk = " MF_StoreKeyToEE() OK ";
    const char *storeError = " MF_StoreKeyToEE() error ";
    const char *ok = " Wiegand Mode  ---ok!";
    const char *errorPrefix = ": Wiegand Mode -";
    bool logStore = true;
};
// With a key, stores it (key A) in the block's slot after a 100 ms wait; then sends the record.
// Returns WiegandMode's result.
int SendKiteSettings(Workbench &bench, const OutputSettings &record, const std::uint8_t *key,
                     const KiteSendTexts &texts = {});

class KiteOptionGroup : public QGroupBox {
    Q_OBJECT
public:
    enum class Variant { Kite, Finch };
    KiteOptionGroup(Variant variant, const QString &prefix, QWidget *parent = nullptr);

    // The record's inputs from the controls (block 0 and no key on the Finch page).
    KiteOutputOptions Options() const;
    // Puts the output controls back to their start values (the "Default Setting" dialog).
    void RestoreDefaults();
    // Hides a control of the group together with its caption; it keeps its value.
    void HideControl(QWidget *control);

    QComboBox *SerialOutput() const { return serialOutput_; }
    QComboBox *Format() const { return format_; }
    QComboBox *KeyOutput() const { return keyOutput_; }
    QComboBox *Iso15693Block() const { return iso15693_; }
    QCheckBox *ReaderEnable() const { return readerEnable_; }
    QCheckBox *RequestIdle() const { return requestIdle_; }
    QCheckBox *ReadCardIndicate() const { return indicate_; }
    QCheckBox *UartOut() const { return uartOut_; }
    QCheckBox *KeyBeep() const { return keyBeep_; }
    QCheckBox *External() const { return external_; }
    QCheckBox *CsnReverse() const { return csnReverse_; }
    QLineEdit *Block() const { return block_; }
    QLineEdit *KeyA() const { return keyA_; }

private:
    Variant variant_;
    QComboBox *serialOutput_, *format_, *keyOutput_, *iso15693_ = nullptr;
    QCheckBox *readerEnable_, *requestIdle_ = nullptr, *indicate_, *uartOut_, *keyBeep_, *external_, *csnReverse_;
    QLineEdit *block_ = nullptr, *keyA_ = nullptr;
};

}  // namespace qxtool
