// The "Default Setting" dialog: after the user confirms, the calling page's output-setting controls
// go back to their start values. The dialog sends nothing to the reader.
#pragma once

#include <QDialog>
#include <functional>

namespace qxtool {

class Workbench;

class DefaultSettingDialog : public QDialog {
    Q_OBJECT
public:
    // restore puts the page's controls back; heronMode marks the Heron page's use in the title.
    DefaultSettingDialog(Workbench &bench, std::function<void()> restore, bool heronMode, QWidget *parent = nullptr);

    // Shows the dialog modally for a page.
    static void Open(Workbench &bench, QWidget *page, std::function<void()> restore, bool heronMode = false);

private:
    std::function<void()> restore_;
};

}  // namespace qxtool
