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
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "about_box.h"
#include "accessible_items.h"
#include "connection_bar.h"
#include "edition.h"
#include "evaluation_page.h"
#include "ini_text.h"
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
    InstallAccessibleItems();
    bench_ = new Workbench(api, this);

    bar_ = new ConnectionBar(*bench_);
    bench_->readerAddressList = bar_->ReaderAddress();

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("TP_FunctionGroup"));

    CreateMessagePanel();
    log_ = new ResultLog(messageWindow_, bench_->Language(), this);
    bench_->SetLog(log_);
    CreateBody();

    connect(clearButton_, &QPushButton::clicked, this, &TReaderMainForm::BitClearClick);
    connect(saveLogButton_, &QPushButton::clicked, this, &TReaderMainForm::BitSaveLogClick);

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
    connect(bench_, &Workbench::pageRequested, this, [this](const QString &name) { ShowPage(name); });
    chosenPageWidth_ = std::max(0, bench_->Settings().ReadInteger("Layout", "PageWidth", 0));
    connect(body_, &QSplitter::splitterMoved, this, [this] {
        splitterMoved_ = true;
        chosenPageWidth_ = body_->sizes().value(0);
    });
    resize(1280, 760);
    ShareWidth();
}

// What the page control needs to show the widest page without a sideways scroll bar: the page,
// a vertical scroll bar beside it and the frames of the tab widget and scroll area.
int TReaderMainForm::PagesNeed() const {
    int widest = 0;
    for (const PageTab &tab : tabs_)
        widest = std::max(widest, tab.scroll->widget()->minimumSizeHint().width());
    const int frames = 2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
    return widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + frames;
}

// The page first, then the log; the log's stretch makes it take what a resize adds or removes.
void TReaderMainForm::ShareWidth() {
    const int logo = logoPanel_->isHidden() ? 0 : kLogoPanelWidth;
    const int handles = 2 * body_->handleWidth();
    const int total = std::max(body_->width(), width() - 2 * centralWidget()->layout()->contentsMargins().left());
    const int room = std::max(0, total - handles - logo - kMinimumLogWidth);
    const int page = std::min(chosenPageWidth_ > 0 ? chosenPageWidth_ : PagesNeed(), room);
    body_->setSizes({page, logo, std::max(kMinimumLogWidth, total - handles - logo - page)});
}

void TReaderMainForm::SaveLayout() {
    if (!splitterMoved_)
        return;
    // A settings file that cannot be written only costs the remembered width.
    bench_->Settings().WriteString("Layout", "PageWidth", std::to_string(chosenPageWidth_));
}

void TReaderMainForm::CreateMessagePanel() {
    logoPanel_ = new QLabel;
    logoPanel_->setObjectName(QStringLiteral("QXLOGOPanel"));
    static_cast<QLabel *>(logoPanel_)->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    static_cast<QLabel *>(logoPanel_)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    logoPanel_->setFixedWidth(kLogoPanelWidth);

    messagePanel_ = new QWidget;
    messagePanel_->setObjectName(QStringLiteral("MegPanel"));
    messagePanel_->setMinimumWidth(kMinimumLogWidth);
    messageWindow_ = new QPlainTextEdit;
    messageWindow_->setObjectName(QStringLiteral("MsgWin"));
    messageWindow_->setAccessibleName(QStringLiteral("Messages"));
    clearButton_ = new QPushButton(QStringLiteral("Clear"));
    clearButton_->setObjectName(QStringLiteral("BitClear"));
    saveLogButton_ = new QPushButton(QStringLiteral("SaveLog"));
    saveLogButton_->setObjectName(QStringLiteral("BitSaveLog"));
    auto *megButtons = new QHBoxLayout;
    megButtons->addWidget(clearButton_);
    megButtons->addWidget(saveLogButton_);
    megButtons->addStretch(1);
    auto *megColumn = new QVBoxLayout(messagePanel_);
    megColumn->setContentsMargins(0, 0, 0, 0);
    megColumn->addWidget(messageWindow_, 1);
    megColumn->addLayout(megButtons);
}

// Connection bar on top; below it the page control, the logo and the log, sharing the width; the
// status bar shows the note about the last action.
void TReaderMainForm::CreateBody() {
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("MainPanel"));
    // Page and log share the width; the page keeps its width when the window grows or shrinks.
    body_ = new QSplitter(Qt::Horizontal);
    body_->setObjectName(QStringLiteral("MainSplitter"));
    body_->setChildrenCollapsible(false);
    body_->addWidget(pages_);
    body_->addWidget(logoPanel_);
    body_->addWidget(messagePanel_);
    body_->setStretchFactor(0, 0);
    body_->setStretchFactor(1, 0);
    body_->setStretchFactor(2, 1);
    auto *barScroll = new QScrollArea;
    barScroll->setObjectName(QStringLiteral("StatusBarScroll"));
    barScroll->setWidget(bar_);
    barScroll->setWidgetResizable(true);
    barScroll->setFrameShape(QFrame::NoFrame);
    barScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(central);
    column->addWidget(barScroll);
    column->addWidget(body_, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("NoteBar"));
    connect(bench_, &Workbench::statusNote, this, [this](const QString &note) {
        if (note.isEmpty()) {
            statusBar()->clearMessage();
        } else {
            statusBar()->showMessage(note);
        }
    });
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
        auto *scroll = new QScrollArea;
        scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        tabs_.push_back({scroll, QString::fromLatin1(info.caption)});
        const int tab = pages_->addTab(scroll, tabs_.back().caption);
        pages_->tabBar()->setTabData(tab, page->objectName());  // the tab's automation name
    }
    evaluation_ = qobject_cast<EvaluationPage *>(Page(QStringLiteral("TabEvaluation")));
    if (PageTab *mifare4 = FindTab(QStringLiteral("TabMifare4")))
        mifare4->scroll->installEventFilter(this);
}

TReaderMainForm::PageTab *TReaderMainForm::FindTab(const QString &name) {
    for (PageTab &tab : tabs_) {
        if (tab.scroll->widget()->objectName() == name)
            return &tab;
    }
    return nullptr;
}

QWidget *TReaderMainForm::PageAt(int index) const {
    auto *scroll = qobject_cast<QScrollArea *>(pages_->widget(index));
    return scroll ? scroll->widget() : nullptr;
}

QWidget *TReaderMainForm::Page(const QString &name) const {
    return bench_->PageNamed(name);
}

int TReaderMainForm::TabIndex(const QString &name) const {
    for (const PageTab &tab : tabs_) {
        if (tab.scroll->widget()->objectName() == name)
            return pages_->indexOf(tab.scroll);
    }
    return -1;
}

bool TReaderMainForm::IsTabShown(const QString &name) const {
    return TabIndex(name) >= 0;
}

// A hidden page leaves the page control and comes back at its place in the page order: the tab
// bar of this Qt lays its tabs out wrongly (pushed right, both arrows off) when hidden tabs sit
// among the shown ones.
void TReaderMainForm::SetTabShown(const QString &name, bool shown) {
    PageTab *tab = FindTab(name);
    if (!tab)
        return;
    const int index = pages_->indexOf(tab->scroll);
    if (!shown && index >= 0) {
        pages_->removeTab(index);
    } else if (shown && index < 0) {
        int at = 0;
        for (const PageTab &before : tabs_) {
            if (&before == tab)
                break;
            at += pages_->indexOf(before.scroll) >= 0 ? 1 : 0;
        }
        at = pages_->insertTab(at, tab->scroll, tab->caption);
        pages_->tabBar()->setTabData(at, name);
    }
}

void TReaderMainForm::SetTabCaption(const QString &name, const QString &caption) {
    if (PageTab *tab = FindTab(name)) {
        tab->caption = caption;
        if (pages_->indexOf(tab->scroll) >= 0)
            pages_->setTabText(pages_->indexOf(tab->scroll), caption);
    }
}

void TReaderMainForm::MoveTabToFront(const QString &name) {
    auto it = std::find_if(tabs_.begin(), tabs_.end(),
                           [&name](const PageTab &t) { return t.scroll->widget()->objectName() == name; });
    if (it == tabs_.end())
        return;
    std::rotate(tabs_.begin(), it, it + 1);
    if (pages_->indexOf(tabs_.front().scroll) > 0)
        pages_->tabBar()->moveTab(pages_->indexOf(tabs_.front().scroll), 0);
}

bool TReaderMainForm::ShowPage(const QString &name) {
    if (!IsTabShown(name))
        return false;
    pages_->setCurrentIndex(TabIndex(name));
    return true;
}

void TReaderMainForm::ReadSettings() {
    IniFile &ini = bench_->Settings();
    ini = IniFile(ProgramFile(QStringLiteral("QXReader.ini")).toStdString());
    ini.Load();
    auto text = [&ini](const char *section, const char *key, const char *fallback) {
        return IniText(ini, ini.ReadString(section, key, fallback));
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
        bench_->linkOpen = bench_->Api().OpenComm(port.constData(), bench_->state.baudRate) == 0;
    }

    ReadTabs(ini);
    ReadConfig(ini);
}

void TReaderMainForm::ReadTabs(const IniFile &ini) {
    for (const char *name : kCaptionOrder) {
        const PageInfo *info = FindPage(QString::fromLatin1(name));
        QWidget *page = Page(QString::fromLatin1(name));
        if (!info || !page)
            continue;
        SetTabCaption(page->objectName(), IniText(ini, ini.ReadString("TabCaption", info->captionKey, info->caption)));
    }
    for (const char *name : kShownOrder) {
        const PageInfo *info = FindPage(QString::fromLatin1(name));
        if (!info)
            continue;
        SetTabShown(QString::fromLatin1(name), ini.ReadInteger("TabIndex", info->shownKey, info->shownDefault) != 0);
    }
    // "MifarePlus" governs both MIFARE Plus pages.
    SetTabShown(QStringLiteral("Tab_MifarePlus"), ini.ReadInteger("TabIndex", "MifarePlus", 1) != 0);

    if (!IsTabShown(QStringLiteral("TabEvaluation"))) {
        bool moved = false;
        for (const char *name : kFrontCandidates) {
            if (!IsTabShown(QString::fromLatin1(name)))
                continue;
            MoveTabToFront(QString::fromLatin1(name));
            moved = true;
            break;
        }
        if (!moved) {
            const QSignalBlocker block(bar_->CommPort());
            bar_->CommPort()->setCurrentIndex(1);  // "TCP/IP"
        }
    }
}

// The keys from "Debug" to "IsCanSet", then the host-command lists.
void TReaderMainForm::ReadConfig(const IniFile &ini) {
    auto text = [&ini](const char *section, const char *key, const char *fallback) {
        return IniText(ini, ini.ReadString(section, key, fallback));
    };
    auto flag = [&ini](const char *section, const char *key, int fallback) {
        return ini.ReadInteger(section, key, fallback) != 0;
    };
    SetTabShown(QStringLiteral("TabDebug"), flag("TabIndex", "Debug", 0));
    if (auto *b = findChild<QPushButton *>(QStringLiteral("BuSetSerial"))) {
        b->setVisible(flag("TabIndex", "SetSerialButton", 0));
    }
    if (text("Config", "VeltranoLogo", "") != QLatin1String("VeltranoLogo")) {
        logoPanel_->setVisible(false);
        logoPanel_->setFixedWidth(0);
        // The message panel takes the logo's width (the splitter's initial sizes).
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
            combo->addItem(IniText(ini, key));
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
    file->setObjectName(QStringLiteral("MenuFile"));
    file->menuAction()->setObjectName(QStringLiteral("MenuFileItem"));
    auto editAction = [this](QMenu *menu, const QString &text, const char *name, const char *slot,
                             QKeySequence::StandardKey key) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [slot] {
            if (QWidget *w = QApplication::focusWidget())
                QMetaObject::invokeMethod(w, slot);
        });
    };
    editAction(file, QStringLiteral("Cu&t"), "MenuCut", "cut", QKeySequence::Cut);
    editAction(file, QStringLiteral("&Copy"), "MenuCopy", "copy", QKeySequence::Copy);
    editAction(file, QStringLiteral("&Paste"), "MenuPaste", "paste", QKeySequence::Paste);
    file->addSeparator()->setObjectName(QStringLiteral("MenuFileSeparator"));
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    edit->menuAction()->setObjectName(QStringLiteral("MenuEditItem"));
    QAction *comm = edit->addAction(QStringLiteral("Set Comm parameter"));
    comm->setObjectName(QStringLiteral("SetCommParameter1"));
    connect(comm, &QAction::triggered, this, &TReaderMainForm::SetCommParameterClick);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    help->menuAction()->setObjectName(QStringLiteral("MenuHelpItem"));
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
    if (pages_->count() > 0)
        pages_->setCurrentIndex(0);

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
    ShareWidth();  // the pages as they are laid out now
}

void TReaderMainForm::ShowMessageWindowCaptions() {
    clearButton_->setText(bench_->LookupText("Global", "Str17", "Clear"));
    saveLogButton_->setText(bench_->LookupText("Global", "Str18", "SaveLog"));
}

void TReaderMainForm::PageChanged(int index) {
    QWidget *page = PageAt(index);
    if (QWidget *locked = bench_->LockedPage(); locked != nullptr && page != locked) {
        pages_->setCurrentIndex(TabIndex(locked->objectName()));
        return;
    }
    previousTab_ = currentTab_;
    currentTab_ = index;
}

bool TReaderMainForm::eventFilter(QObject *watched, QEvent *event) {
    // The "Mifare 4K" page hides itself (and the fingerprint page) the moment it is
    // shown: when its tab is picked, and when it is the current page at start. Hiding
    // a tab while the tab bar is still switching to it leaves the bar mis-laid, so the
    // tabs go once the switch is over.
    if (event->type() == QEvent::Show)
        QTimer::singleShot(0, this, &TReaderMainForm::HideSelfHidingPages);
    return QMainWindow::eventFilter(watched, event);
}

void TReaderMainForm::HideSelfHidingPages() {
    const int self = TabIndex(QStringLiteral("TabMifare4"));
    if (self < 0)
        return;
    // Another page becomes current before the tab goes: hiding the current tab leaves
    // the bar scrolled past its first tab with both arrows off. The page left for
    // "Mifare 4K" comes back, else the next shown one.
    int target = pages_->currentIndex() == self ? previousTab_ : pages_->currentIndex();
    if (target < 0 || target >= pages_->count() || target == self) {
        target = -1;
        for (int i = 1; i < pages_->count() && target < 0; ++i) {
            const int candidate = (self + i) % pages_->count();
            if (PageAt(candidate)->objectName() != "tsPloverFingerprint")
                target = candidate;
        }
    }
    if (target >= 0)
        pages_->setCurrentIndex(target);
    SetTabShown(QStringLiteral("TabMifare4"), false);
    SetTabShown(QStringLiteral("tsPloverFingerprint"), false);
}

void TReaderMainForm::closeEvent(QCloseEvent *event) {
    emit bench_->closing();
    SaveLayout();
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
