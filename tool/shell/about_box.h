// The About box: product labels, the version of the workbench and the
// reader's firmware, and the release notes of "readerverinfo.txt".
#pragma once

#include <QDialog>

class QLabel;
class QTextEdit;

namespace qxtool {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // notesPath: "readerverinfo.txt" of the program folder (loaded when present).
    TAboutBox(const QString &notesPath, bool showPicture, QWidget *parent = nullptr);

    void SetFirmwareVersion(const QString &text);  // second version label
    QLabel *VersionLabel() const { return version_; }
    QLabel *FirmwareLabel() const { return firmwareLabel_; }
    QTextEdit *Notes() const { return notesEdit_; }

private:
    QLabel *version_;
    QLabel *firmwareLabel_;
    QTextEdit *notesEdit_;
};

}  // namespace qxtool
