// The "NFC" page: raw PN532 and SAM command boxes, peer-to-peer exchange
// between two readers (once, or in a loop on a worker thread), listing and
// selecting cards through the PN532, and the jump to the page that operates
// the selected card.
#pragma once

#include <QWidget>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace qxtool {

class PeerExchangeWorker;
struct PeerExchange;
class Workbench;

class NfcPage : public QWidget {
    Q_OBJECT
public:
    explicit NfcPage(Workbench &bench, QWidget *parent = nullptr);
    ~NfcPage() override;

    // The loop's running flag (the main window keeps this page current meanwhile).
    bool LoopRunning() const { return running_; }

public slots:
    void DataExchangeClick();
    void ExchangeStartClick();
    void ExchangeStopClick();
    void InListClick();
    void SelectTargetClick();
    void OperateCardClick();
    void InitializeClick();

private:
    QWidget *CreatePeerToPeerPage();
    QGroupBox *CreatePeerModeGroup();
    QWidget *CreateAsReaderPage();
    QGroupBox *CreateListGroup();
    QGroupBox *CreateCardTypeGroup();
    // The ID (first 20 characters) and the data as bytes; false, with a status line, when not hex.
    bool PeerRequest(PeerExchange &request);
    void SendExchange(const PeerExchange &request);
    void Exchanged(int code, const QByteArray &id, const QByteArray &data);
    void LoopPass();
    void ShowCards(int baudIndex, const uint8_t *data, int length, int count);
    void ModeTabChanged(int index);
    int Address() const;

    Workbench &bench_;
    std::unique_ptr<PeerExchangeWorker> worker_;
    QTabWidget *pcNFCMode_;
    QLineEdit *dataToSend_, *dataReceived_, *nfcId_, *initData_;
    QButtonGroup *readerMode_, *nfcType_, *cardType_;
    QGroupBox *readerModeGroup_;
    QComboBox *ptpBaudRate_, *listBaudRate_, *cardsFound_;
    QSpinBox *timeOut_, *repeatTimes_, *maxNum_;
    QPushButton *exchangeOnce_, *start_, *stop_, *selectTarget_;
    QTimer *unlock_;
    bool running_ = false;
    bool looping_ = false;
    bool inFlight_ = false;
};

}  // namespace qxtool
