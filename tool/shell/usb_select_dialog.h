// "Search USB QXReaders": finds the USB readers, lists their indexes and
// picks the one the tool talks to. Created on first use and kept.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace qxtool {

class ReaderApi;

class TfmUSBSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr const char *kDriverItem = "Using Driver V1.0";

    explicit TfmUSBSelect(ReaderApi &api, QWidget *parent = nullptr);
    ~TfmUSBSelect() override;

    QComboBox *ReaderList() const { return readerList_; }

public slots:
    void btnOpenClick();
    void btnCloseClick();
    void UseReaderClick();  // Button1: use the selected reader

private:
    // Reader-found routine handed to the library; it runs during
    // SearchAndOpenUSBPorts on the calling thread.
    static void ReaderFound(int32_t index);
    void ResetList();

    ReaderApi &api_;
    QComboBox *readerList_;
};

}  // namespace qxtool
