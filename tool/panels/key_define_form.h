// "Key Editing": the key pairs of the 16 sectors that "StoreKeyToEE" stores in
// the reader, two edits per sector (Edit1/Edit2 keys A and B of sector 0, ...,
// Edit31/Edit32 of sector 15), and the two key sets that fill them all.
#pragma once

#include <QDialog>
#include <array>

class QLineEdit;
class QRadioButton;

namespace qxtool {

class TKeyDefineForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSectors = 16;

    explicit TKeyDefineForm(QWidget *parent = nullptr);

    // Key texts as typed (separated hex pairs).
    QString KeyA(int sector) const;
    QString KeyB(int sector) const;

private:
    QWidget *CreateKeySetGroup();
    QWidget *CreateKeysGroup();
    void SelectKeySet();

    std::array<QLineEdit *, size_t{2} * kSectors> edits_{};
    QRadioButton *mifareKeys_ = nullptr;
    QRadioButton *transportKeys_ = nullptr;
};

}  // namespace qxtool
