// The "SHC1102" page: an SHC1102 memory card through request, key
// authentication, halt, and reads and writes of its sixteen 4-byte blocks.
#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace qxtool {

class CardRoutines;
class Workbench;

class Shc1102Page : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBlocks = 16;
    static constexpr int kFirstWritable = 2;

    explicit Shc1102Page(Workbench &bench, QWidget *parent = nullptr);
    ~Shc1102Page() override;

public slots:
    void AuthClick();
    void HaltClick();
    void ReadClick();
    void WriteClick();

private:
    QGroupBox *CreateCardGroup();
    QGroupBox *CreateBlockGroup();
    int Address() const;

    Workbench &bench_;
    std::unique_ptr<CardRoutines> routines_;
    QComboBox *key_;
    QLineEdit *data_[kBlocks];
};

}  // namespace qxtool
