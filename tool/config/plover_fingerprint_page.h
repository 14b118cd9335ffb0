// The hidden "Plover Fingerprint Functions" page of the fingerprint reader model: enrolment and
// verification settings, the template data and the reader's requests to the user. Its two command
// buttons have no action in this version.
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace qxtool {

class Workbench;

class PloverFingerprintPage : public QWidget {
    Q_OBJECT
public:
    explicit PloverFingerprintPage(Workbench &bench, QWidget *parent = nullptr);

private:
    QPlainTextEdit *templateData_, *information_;
    QPushButton *verify_;
};

}  // namespace qxtool
