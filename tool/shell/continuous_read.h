// The continuous read of the main window's connection bar ("Read", "STOP", "Card UID", "ISO 15693
// Card"). "Read" starts a worker thread that reads cards over and over until "STOP": with "Card UID"
// and "ISO 15693 Card" an ISO 15693 inventory with the ISO 15693 page's flags, with "Card UID" alone
// a high-level MIFARE request and two Type B frames, otherwise whatever the reader sends by itself.
// The worker touches no widget: the check boxes reach it as flags, and every log line and state
// change goes to the user-interface thread. The read flag is all it shares with the buttons.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <thread>

class QCheckBox;
class QPushButton;
class QWidget;

namespace qxtool {

class ReaderApi;
class Workbench;

// Inventory flags when the ISO 15693 page offers none: data rate high, inventory, one slot.
inline constexpr int kDefaultInventoryFlags = 0x26;

class ContinuousRead : public QObject {
    Q_OBJECT
public:
    ContinuousRead(Workbench &bench, QPushButton *read, QPushButton *stop, QCheckBox *cardUid, QCheckBox *iso15693,
                   QObject *parent = nullptr);
    ~ContinuousRead() override;

    bool Reading() const { return reading_; }

public slots:
    void ReadClick();
    void StopClick();

private:
    void Loop(unsigned generation);
    bool Cycle();
    bool Inventory();
    bool MifareAndTypeB();
    bool TypeBFrame(const QByteArray &frame);
    void RawReceive();
    // Sleeps ms in short slices; false as soon as the read flag is cleared.
    bool Pause(int ms) const;
    // Runs f on the user-interface thread (queued; dropped when this object is gone).
    template <typename F>
    void Post(F f);
    void Finished(unsigned generation);
    QWidget *PageControl() const;

    Workbench &bench_;
    // The worker talks to the library through this alone: the window may take the workbench down
    // before this object (and its worker) ends.
    ReaderApi &api_;
    QPushButton *read_, *stop_;
    std::atomic<bool> reading_{false};
    std::atomic<bool> cardUid_{false}, iso15693_{false};
    std::atomic<int> address_{0}, inventoryFlags_{kDefaultInventoryFlags};
    std::atomic<unsigned> generation_{0};
    std::thread worker_;
};

}  // namespace qxtool
