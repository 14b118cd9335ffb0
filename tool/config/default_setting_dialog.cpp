/*
 * Asks the user to confirm and then runs the restore action handed in by the calling page. The
 * dialog knows nothing of the page's controls: it calls the action and closes. Open is the usual
 * way in and returns once the dialog is closed.
 */
#include "default_setting_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "workbench.h"

namespace qxtool {

DefaultSettingDialog::DefaultSettingDialog(Workbench &bench, std::function<void()> restore, bool heronMode,
                                           QWidget *parent)
    : QDialog(parent), restore_(std::move(restore)) {
    setObjectName(QStringLiteral("TDefaultSettingForm"));
    // LookupText gets a section, a key and the English text for each caption.
    const QString title = bench.LookupText("Global", "Str19", "Default Setting");
    setWindowTitle(heronMode ? title + QStringLiteral(" (Heron)") : title);
    setModal(true);
    auto *note = new QLabel(bench.LookupText("Global", "Str20",
                                             "Put the output settings of this page back to their start values? "
                                             "Nothing is sent to the reader; press SET to send them."));
    note->setObjectName(QStringLiteral("LabelDefaultNote"));
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("DefaultButtons"));
    buttons->button(QDialogButtonBox::Ok)->setText(bench.LookupText("Global", "Str21", "Restore Defaults"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btDefaultRestore"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // The action runs before accept(), so the page's controls are back at their start values when
    // exec() returns. An empty action is skipped and the dialog just closes. Cancel goes to
    // reject() and leaves the controls alone.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (restore_)
            restore_();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void DefaultSettingDialog::Open(Workbench &bench, QWidget *page, std::function<void()> restore, bool heronMode) {
    // The dialog can live on the stack because exec() blocks until it closes. The restore action
    // therefore runs while the caller is still inside this call.
    DefaultSettingDialog dialog(bench, std::move(restore), heronMode, page->window());
    dialog.exec();
}

}  // namespace qxtool
