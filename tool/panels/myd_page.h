// The "My-D" page (TabMyDVicinity): the 8-byte pages of a my-d vicinity tag (page n holds blocks
// 2n and 2n+1), read and written one at a time or read as a range in short steps with progress.
// "Inventory" finds the my-d tag (manufacturer code 05) among the vicinity tags in the field.
#pragma once

#include <QByteArray>
#include <QWidget>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace qxtool {

class SteppedTask;
class Workbench;

class MydPage : public QWidget {
    Q_OBJECT
public:
    explicit MydPage(Workbench &bench, QWidget *parent = nullptr);

public slots:
    void BtnInventoryClick();
    void BtnReadClick();
    void BtnWriteClick();
    void BtnReadAllClick();

private:
    QGroupBox *CreateTagGroup();
    QGroupBox *CreatePagesGroup();
    uint8_t Flags() const;
    std::optional<QByteArray> Uid();
    // Reads one page; on success returns its 8 bytes, on failure logs the error line.
    std::optional<QByteArray> ReadPage(int page, const QByteArray &uid);

    Workbench &bench_;
    QCheckBox *addressed_;
    QLineEdit *uid_, *pageData_;
    QSpinBox *page_, *pageCount_;
    QPushButton *readAll_, *stop_;
    QProgressBar *progress_;
    QPlainTextEdit *pages_;
    SteppedTask *readTask_;
};

}  // namespace qxtool
