// The "ISO-15693" page (TabISO15693): inventories (one slot, 16 slots, the search over the whole
// UID space), stay quiet / select / reset to ready, block read, write, lock and security, AFI and
// DSFID write and lock, and the system information of a vicinity tag. The request flags come from
// the page's "Request Flags" group; the connection bar's continuous read takes its inventory flags
// from the property "inventoryFlags" and logs through LogInventory (iso15693_inventory.h).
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
class QRadioButton;
class QSpinBox;
class QThread;

namespace qxtool {

class SteppedTask;
class Workbench;

class Iso15693Page : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int requestFlags READ RequestFlags)
    Q_PROPERTY(int inventoryFlags READ InventoryFlags)
public:
    explicit Iso15693Page(Workbench &bench, QWidget *parent = nullptr);
    ~Iso15693Page() override;

    // Flags of the tag commands: sub-carrier, data rate, option, and Address or Select.
    int RequestFlags() const;
    // Flags of an inventory: sub-carrier, data rate, option, inventory, AFI and one slot.
    int InventoryFlags() const;

public slots:
    void BtnInventoryClick();
    void BtnInventory16Click();
    void BtnStayQuietClick();
    void BtnSelectClick();
    void BtnResetToReadyClick();
    void BtnReadClick();
    void BtnWriteClick();
    void BtnLockBlockClick();
    void BtnBlockSecurityClick();
    void BtnWriteAfiClick();
    void BtnLockAfiClick();
    void BtnWriteDsfidClick();
    void BtnLockDsfidClick();
    void BtnSysInfoClick();

private:
    QGroupBox *CreateFlagsGroup();
    QGroupBox *CreateInventoryGroup();
    QGroupBox *CreateTagGroup();
    QGroupBox *CreateBlocksGroup();

    // The UID to send: 8 bytes from the UID edit when the flags address a tag, else zeros.
    std::optional<QByteArray> UidFor(uint8_t flags);
    // One status-only tag command: runs call(flags, uid) and logs ok or the error line.
    template <typename Call>
    void TagCommand(uint8_t flags, Call call, const QString &ok, const QString &errorPrefix);
    bool ReadStep(int first, int count, uint8_t flags, const QByteArray &uid);
    void ShowUids(const QList<QByteArray> &uids);

    Workbench &bench_;
    QCheckBox *subCarrier_, *dataRate_, *option_, *useAfi_;
    QRadioButton *nonAddressed_, *addressed_, *selected_, *oneSlot_, *sixteenSlots_;
    QLineEdit *invAfi_, *mask_, *uid_, *afi_, *dsfid_, *data_;
    QSpinBox *maskBits_, *firstBlock_, *blockCount_;
    QComboBox *uidList_;
    QPushButton *inventory16_, *read_, *stop_;
    QProgressBar *progress_;
    QPlainTextEdit *blocks_;
    SteppedTask *readTask_ = nullptr;
    QThread *search_ = nullptr;
};

}  // namespace qxtool
