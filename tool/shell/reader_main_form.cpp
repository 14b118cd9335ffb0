#include "reader_main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "about_box.h"
#include "connection_bar.h"
#include "edition.h"
#include "evaluation_page.h"
#include "page_table.h"
#include "program_folder.h"
#include "workbench.h"

namespace qxtool {

namespace {

// Order in which the settings file sets captions, then shown states (the
// order of the keys in the file's documentation; "Debug" comes later).
constexpr const char *kCaptionOrder[] = {"TabWrenConfig",  "TabMIFARE",      "TabUltraLight", "TabDesFire4",
                                         "TabSHC1102",     "TabISO14443A",   "TabISO14443B",  "TabISO15693",
                                         "TabMyDVicinity", "TabKiteTessera", "TabKiteConfig", "TabKiteConfigKite1",
                                         "TabRavenConfig", "TabEvaluation",  "TabFinchConfig"};
constexpr const char *kShownOrder[] = {"TabWrenConfig",      "TabMIFARE",     "TabUltraLight",  "TabSHC1102",
                                       "TabISO14443A",       "TabISO14443B",  "TabISO15693",    "TabMyDVicinity",
                                       "TabKiteTessera",     "TabKiteConfig", "TabRavenConfig", "TabFinchConfig",
                                       "TabKiteConfigKite1", "TabEvaluation", "TabDesFire4",    "TabMifarePlus",
                                       "TabDesEv1",          "tabHeron",      "tabNFC"};
// Moved to the front when the evaluation page is hidden: the first one shown.
constexpr const char *kFrontCandidates[] = {"TabFinchConfig", "TabKiteConfigKite1", "TabKiteConfig",
                                            "TabWrenConfig",  "TabRavenConfig",     "TabMIFARE"};

}  // namespace

TReaderMainForm::TReaderMainForm(ReaderApi &api, QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("ReaderMainForm"));
    bench_ = new Workbench(api, this);

    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("MainPanel"));
    bar_ = new ConnectionBar(*bench_);
    bench_->readerAddressList = bar_->ReaderAddress();

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("TP_FunctionGroup"));

    logoPanel_ = new QLabel;
    logoPanel_->setObjectName(QStringLiteral("QXLOGOPanel"));
    static_cast<QLabel *>(logoPanel_)->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    static_cast<QLabel *>(logoPanel_)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    logoPanel_->setFixedWidth(kLogoPanelWidth);

    megPanel_ = new QWidget;
    megPanel_->setObjectName(QStringLiteral("MegPanel"));
    megPanel_->setFixedWidth(kMessagePanelWidth);
    msgWin_ = new QPlainTextEdit;
    msgWin_->setObjectName(QStringLiteral("MsgWin"));
    msgWin_->setAccessibleName(QStringLiteral("Messages"));
    bitClear_ = new QPushButton(QStringLiteral("Clear"));
    bitClear_->setObjectName(QStringLiteral("BitClear"));
    bitSaveLog_ = new QPushButton(QStringLiteral("SaveLog"));
    bitSaveLog_->setObjectName(QStringLiteral("BitSaveLog"));
    auto *megButtons = new QHBoxLayout;
    megButtons->addWidget(bitClear_);
    megButtons->addWidget(bitSaveLog_);
    megButtons->addStretch(1);
    auto *megColumn = new QVBoxLayout(megPanel_);
    megColumn->setContentsMargins(0, 0, 0, 0);
    megColumn->addWidget(msgWin_, 1);
    megColumn->addLayout(megButtons);

    log_ = new ResultLog(msgWin_, bench_->Language(), this);
    bench_->SetLog(log_);

    auto *body = new QHBoxLayout;
    body->addWidget(pages_, 1);
    body->addWidget(logoPanel_);
    body->addWidget(megPanel_);
    auto *column = new QVBoxLayout(central);
    column->addWidget(bar_);
    column->addLayout(body, 1);
    setCentralWidget(central);

    connect(bitClear_, &QPushButton::clicked, this, &TReaderMainForm::BitClearClick);
    connect(bitSaveLog_, &QPushButton::clicked, this, &TReaderMainForm::BitSaveLogClick);

    BuildPages();
    BuildMenus();

    // Building the window: library version, then the settings file.
    char version[64] = {};
    if (api.GetVersionAPI(version) == 0) {
        if (auto *edit = findChild<QLineEdit *>(QStringLiteral("etAPIVersion")))
            edit->setText(QString::fromLatin1(version));
        log_->LogStatus(QStringLiteral("API Version -->") + QString::fromLatin1(version));
    }
    bench_->state.sectorStartBlock = 0;
    bench_->state.authCommand = 0x60;
    ReadSettings();

    // On creation: the language file and the auto-read report routine.
    bench_->Language().Open(ProgramFile(QStringLiteral("MultiLanguage.ini")));
    ResultLog::SetAutoReadTarget(log_);
    api.SetOnAutoRead(&ResultLog::AutoReadCallback);
    connect(pages_, &QTabWidget::currentChanged, this, &TReaderMainForm::PageChanged);
    connect(bench_, &Workbench::pageRequested, this, [this](const QString &name) {
        if (QWidget *page = Page(name))
            pages_->setCurrentWidget(page);
    });
    resize(1280, 760);
}

TReaderMainForm::~TReaderMainForm() {
    ResultLog::SetAutoReadTarget(nullptr);
    bench_->Api().SetOnAutoRead(nullptr);
    // The pages go while the workbench they hold a reference to still exists (it is an earlier child,
    // so QObject would delete it first).
    disconnect(pages_, nullptr, this, nullptr);
    delete pages_;
}

ResultLog &TReaderMainForm::Log() {
    return *log_;
}

void TReaderMainForm::BuildPages() {
    for (const PageInfo &info : PageTable()) {
        QWidget *page = CreatePage(info, *bench_);
        bench_->RegisterPage(page);
        pages_->addTab(page, QString::fromLatin1(info.caption));
    }
    evaluation_ = qobject_cast<EvaluationPage *>(Page(QStringLiteral("TabEvaluation")));
}

QWidget *TReaderMainForm::Page(const QString &name) const {
    for (int i = 0; i < pages_->count(); ++i) {
        if (pages_->widget(i)->objectName() == name)
            return pages_->widget(i);
    }
    return nullptr;
}

bool TReaderMainForm::IsTabShown(const QString &name) const {
    QWidget *page = Page(name);
    return page != nullptr && pages_->isTabVisible(pages_->indexOf(page));
}

void TReaderMainForm::SetTabShown(const QString &name, bool shown) {
    if (QWidget *page = Page(name))
        pages_->setTabVisible(pages_->indexOf(page), shown);
}

void TReaderMainForm::ReadSettings() {
    IniFile &ini = bench_->Settings();
    ini = IniFile(ProgramFile(QStringLiteral("QXReader.ini")).toStdString());
    ini.Load();
    auto text = [&ini](const char *section, const char *key, const char *fallback) {
        return QString::fromStdString(ini.ReadString(section, key, fallback));
    };
    auto flag = [&ini](const char *section, const char *key, int fallback) {
        return ini.ReadInteger(section, key, fallback) != 0;
    };

    // "Port": the list selects the item with exactly that text (none when
    // there is no such item); the baud-rate list itself is not changed.
    bench_->state.portName = text("Port", "COM", "COM1");
    {
        const QSignalBlocker block(bar_->CommPort());
        bar_->CommPort()->setCurrentIndex(bar_->CommPort()->findText(bench_->state.portName, Qt::MatchExactly));
    }
    // A value that is not a decimal integer keeps the default rate.
    bench_->state.baudRate = ini.ReadInteger("Port", "Baudrate", 115200);

    setWindowTitle(text("Caption", "Caption", "QX RF Reader Demo V1.33"));
    if (CurrentEdition() == Edition::SinglePort) {
        const QByteArray port = bench_->state.portName.toLatin1();
        bench_->Api().OpenComm(port.constData(), bench_->state.baudRate);
    }

    for (const char *name : kCaptionOrder) {
        const PageInfo *info = FindPage(QString::fromLatin1(name));
        QWidget *page = Page(QString::fromLatin1(name));
        if (!info || !page)
            continue;
        pages_->setTabText(pages_->indexOf(page), text("TabCaption", info->captionKey, info->caption));
    }
    for (const char *name : kShownOrder) {
        const PageInfo *info = FindPage(QString::fromLatin1(name));
        if (!info)
            continue;
        SetTabShown(QString::fromLatin1(name), flag("TabIndex", info->shownKey, info->shownDefault));
    }
    // "MifarePlus" governs both MIFARE Plus pages.
    SetTabShown(QStringLiteral("Tab_MifarePlus"), flag("TabIndex", "MifarePlus", 1));

    if (!IsTabShown(QStringLiteral("TabEvaluation"))) {
        bool moved = false;
        for (const char *name : kFrontCandidates) {
            if (!IsTabShown(QString::fromLatin1(name)))
                continue;
            pages_->tabBar()->moveTab(pages_->indexOf(Page(QString::fromLatin1(name))), 0);
            moved = true;
            break;
        }
        if (!moved) {
            const QSignalBlocker block(bar_->CommPort());
            bar_->CommPort()->setCurrentIndex(1);  // "TCP/IP"
        }
    }

    SetTabShown(QStringLiteral("TabDebug"), flag("TabIndex", "Debug", 0));
    if (auto *b = findChild<QPushButton *>(QStringLiteral("BuSetSerial"))) {
        b->setVisible(flag("TabIndex", "SetSerialButton", 0));
    }
    if (text("Config", "VeltranoLogo", "") != QLatin1String("VeltranoLogo")) {
        logoPanel_->setVisible(false);
        logoPanel_->setFixedWidth(0);
        megPanel_->setFixedWidth(kMessagePanelWidth + kLogoPanelWidth);
    }
    bench_->kiteToolSpecialPanel = text("Config", "SQLeixbngvln", "") == QLatin1String("SQLeixbngvln");
    ApplySettingsWriterState(flag("Config", "IsCanSet", 1));

    // Host-command lists of the Type B and debug pages: the key names in file order.
    const std::pair<const char *, const char *> lists[] = {{"Generic_B", "ComboBox_Data"},
                                                           {"Generic_Debug", "DebugBox"}};
    for (const auto &[section, box] : lists) {
        auto *combo = findChild<QComboBox *>(QString::fromLatin1(box));
        if (!combo)
            continue;
        const QString current = combo->currentText();
        combo->clear();
        for (const std::string &key : ini.Keys(section))
            combo->addItem(QString::fromStdString(key));
        if (combo->isEditable())
            combo->setEditText(current);
    }
}

void TReaderMainForm::ApplySettingsWriterState(bool enabled) {
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->property("tag").toInt() == kSettingsWriterTag)
            w->setEnabled(enabled);
    }
}

void TReaderMainForm::BuildMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    auto editAction = [this](QMenu *menu, const QString &text, const char *slot, QKeySequence::StandardKey key) {
        QAction *a = menu->addAction(text);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [slot] {
            if (QWidget *w = QApplication::focusWidget())
                QMetaObject::invokeMethod(w, slot);
        });
    };
    editAction(file, QStringLiteral("Cu&t"), "cut", QKeySequence::Cut);
    editAction(file, QStringLiteral("&Copy"), "copy", QKeySequence::Copy);
    editAction(file, QStringLiteral("&Paste"), "paste", QKeySequence::Paste);
    file->addSeparator();
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    QAction *comm = edit->addAction(QStringLiteral("Set Comm parameter"));
    comm->setObjectName(QStringLiteral("SetCommParameter1"));
    connect(comm, &QAction::triggered, this, &TReaderMainForm::SetCommParameterClick);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *about = help->addAction(QStringLiteral("&About..."));
    about->setObjectName(QStringLiteral("About1"));
    connect(about, &QAction::triggered, this, &TReaderMainForm::AboutClick);

    // Hidden shortcuts that show and hide the command-code button.
    auto *open = new QAction(QStringLiteral("AOpenButton"), this);
    open->setObjectName(QStringLiteral("AOpenButton"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    connect(open, &QAction::triggered, this, [this] { bar_->CommandCodeButton()->setVisible(true); });
    auto *close = new QAction(QStringLiteral("ACloseButton"), this);
    close->setObjectName(QStringLiteral("ACloseButton"));
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    connect(close, &QAction::triggered, this, [this] { bar_->CommandCodeButton()->setVisible(false); });
    addAction(open);
    addAction(close);
}

void TReaderMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!firstShowQueued_) {
        firstShowQueued_ = true;
        // After the window is on screen, so that the dialogs it may open are
        // modal over a visible window.
        QTimer::singleShot(0, this, &TReaderMainForm::FormShow);
    }
}

void TReaderMainForm::FormShow() {
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    for (int i = 0; i < pages_->count(); ++i) {
        if (pages_->isTabVisible(i)) {
            pages_->setCurrentIndex(i);
            break;
        }
    }

    const Edition edition = CurrentEdition();
    QComboBox *address = bar_->ReaderAddress();
    if (edition == Edition::SinglePort) {
        bar_->AddressLabel()->setText(QStringLiteral("Reader Address"));
        bench_->state.deviceAddress = 0;
        const QSignalBlocker block(address);
        address->setCurrentIndex(0);
    } else if (edition == Edition::MultiPort) {
        bar_->AddressLabel()->setText(QStringLiteral("COM"));
        if (!bar_->RunMultiCommSequence()) {
            bench_->ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Prompte"),
                                QStringLiteral("Initial communication port failed,This from will close!"));
            close();
            return;
        }
        bench_->state.deviceAddress = 1;
        const QSignalBlocker block(address);
        address->setCurrentIndex(1);
    }

    bar_->CommPortChange();
    bar_->btOpenPortClick();

    for (const char *group : {"GroupBox42", "GroupBox43"}) {
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(group)))
            w->setVisible(false);
    }
    for (const char *name : {"TabDesFire4", "tsPloverFingerprint", "TabMifarePlus"}) {
        SetTabShown(QString::fromLatin1(name), false);
    }

    if (bench_->Language().IsOpen()) {
        bar_->ApplyLanguage();
        ShowMessageWindowCaptions();
        emit bench_->languageApplied();
    }
}

void TReaderMainForm::ShowMessageWindowCaptions() {
    bitClear_->setText(bench_->LookupText("Global", "Str17", "Clear"));
    bitSaveLog_->setText(bench_->LookupText("Global", "Str18", "SaveLog"));
}

void TReaderMainForm::PageChanged(int index) {
    QWidget *page = pages_->widget(index);
    if (bench_->lockedPage && page != bench_->lockedPage) {
        pages_->setCurrentWidget(bench_->lockedPage);
        return;
    }
    // The "Mifare 4K" page hides itself (and the fingerprint page) when shown.
    if (page && page->objectName() == QLatin1String("TabMifare4")) {
        SetTabShown(QStringLiteral("TabMifare4"), false);
        SetTabShown(QStringLiteral("tsPloverFingerprint"), false);
    }
}

void TReaderMainForm::closeEvent(QCloseEvent *event) {
    emit bench_->closing();
    bench_->Api().CloseComm();
    bench_->Language().Release();
    log_->Clear();  // reports a failed save; the window closes all the same
    event->accept();
}

void TReaderMainForm::BitClearClick() {
    log_->Clear();
}

void TReaderMainForm::BitSaveLogClick() {
    QFileDialog dialog(this, QStringLiteral("Save Messages to Logging File"));
    dialog.setObjectName(QStringLiteral("SaveDialogLog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    if (!log_->SaveTo(dialog.selectedFiles().first(), &error)) {
        bench_->ShowMessage(Workbench::MessageKind::Error, QStringLiteral("QXReader"), error);
    }
}

void TReaderMainForm::SetCommParameterClick() {
    const Edition edition = CurrentEdition();
    if (edition == Edition::SinglePort) {
        if (!bar_->RunLoginSequence()) {
            bench_->ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Prompte"),
                                QStringLiteral("Initial communication port failed!"));
        }
    } else if (edition == Edition::MultiPort) {
        if (!bar_->RunMultiCommSequence()) {
            bench_->ShowMessage(Workbench::MessageKind::Warning, QStringLiteral("Prompte"),
                                QStringLiteral("Initial communication port failed!"));
            close();
        }
    }
    bench_->state.deviceAddress = 0;
}

void TReaderMainForm::AboutClick() {
    bench_->state.deviceAddress = bar_->ReaderAddress()->currentText().toInt();
    char version[kReplyBufferSize + 1] = {};
    const bool ok = bench_->Api().GetVersionNum(bench_->state.deviceAddress, version) == 0;
    TAboutBox box(ProgramFile(QStringLiteral("readerverinfo.txt")), !logoPanel_->isHidden(), this);
    box.SetFirmwareVersion(ok ? QString::fromLatin1(version) : QString());
    box.exec();
}

}  // namespace qxtool
