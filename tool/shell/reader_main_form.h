// The main window of QXReader: connection bar on top, the page control
// TP_FunctionGroup with one tab per card family and reader model, and the
// result log on the right. Reads "QXReader.ini" while it is built, opens the
// language file, applies the edition rules at first show and tears the link
// down when it closes.
#pragma once

#include <QMainWindow>
#include <QString>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;

namespace qxtool {

class ConnectionBar;
class IniFile;
class EvaluationPage;
class ReaderApi;
class ResultLog;
class Workbench;

class TReaderMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The page control gets the width the widest page needs; the log takes the rest, never
    // less than kMinimumLogWidth (the logo panel, when shown, takes its width from the log).
    // Once the splitter is moved by hand, the page keeps that width, also in the next run.
    static constexpr int kLogoPanelWidth = 45;
    static constexpr int kMinimumLogWidth = 320;

    explicit TReaderMainForm(ReaderApi &api, QWidget *parent = nullptr);
    ~TReaderMainForm() override;

    Workbench &Bench() { return *bench_; }
    ConnectionBar *Bar() const { return bar_; }
    // The page control. Each tab holds a scroll area ("<page>Scroll") around its page, so
    // pages scroll in a small window; a hidden page has no tab at all (it keeps its place in
    // the page order for when it is shown again). Use the page accessors below rather than
    // widget(i).
    QTabWidget *Pages() const { return pages_; }
    EvaluationPage *Evaluation() const { return evaluation_; }
    ResultLog &Log();
    // The page with that objectName, or nullptr.
    QWidget *Page(const QString &name) const;
    // The page on tab index (nullptr outside the tabs), the current page, the tab of a page (-1).
    QWidget *PageAt(int index) const;
    QWidget *CurrentPage() const { return PageAt(pages_->currentIndex()); }
    int TabIndex(const QString &name) const;
    bool IsTabShown(const QString &name) const;
    // Shows or hides the tab of a page (a hidden page has no tab index).
    void SetTabShown(const QString &name, bool shown);
    // Makes the page with that objectName current (start option --page); false when it has no
    // shown tab.
    bool ShowPage(const QString &name);
    bool FirstShowDone() const { return firstShowDone_; }

public slots:
    void FormShow();  // the first-show sequence; runs once
    void BitClearClick();
    void BitSaveLogClick();
    void SetCommParameterClick();
    void AboutClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildPages();
    void BuildMenus();
    void CreateMessagePanel();
    void CreateBody();
    void ReadSettings();
    void ReadTabs(const IniFile &ini);
    void ReadConfig(const IniFile &ini);
    void ApplySettingsWriterState(bool enabled);
    void SetTabCaption(const QString &name, const QString &caption);
    void MoveTabToFront(const QString &name);
    void PageChanged(int index);
    void HideSelfHidingPages();
    void ShowMessageWindowCaptions();
    int PagesNeed() const;
    void ShareWidth();
    void SaveLayout();

    // Every page in page order, shown or not, with its caption.
    struct PageTab {
        QScrollArea *scroll;
        QString caption;
    };
    PageTab *FindTab(const QString &name);

    Workbench *bench_;
    std::vector<PageTab> tabs_;
    ConnectionBar *bar_;
    QTabWidget *pages_;
    EvaluationPage *evaluation_;
    QWidget *logoPanel_;
    QWidget *messagePanel_;
    QSplitter *body_;
    QPlainTextEdit *messageWindow_;
    QPushButton *clearButton_, *saveLogButton_;
    ResultLog *log_;
    int currentTab_ = 0, previousTab_ = -1;  // for the page a self-hiding page gives way to
    bool firstShowQueued_ = false;
    bool firstShowDone_ = false;
    int chosenPageWidth_ = 0;  // set by moving the splitter, or from the settings file
    bool splitterMoved_ = false;
};

}  // namespace qxtool
