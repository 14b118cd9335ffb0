// "Set Wiegand", "Run" and "Stop" of a model page: Run asks whether to send the page's settings first
// (when "Set Wiegand" is ticked), then starts the library's auto-read worker and raises the page's
// running flag; Stop ends it. While it runs the page holds the workbench's page lock.
#pragma once

#include <QObject>
#include <functional>

class QCheckBox;
class QPushButton;
class QWidget;

namespace qxtool {

class Workbench;

class AutoReadSwitch : public QObject {
    Q_OBJECT
public:
    // applySettings is the page's settings button ("SET"); beforeRun runs first (the Heron page's
    // Wiegand status).
    AutoReadSwitch(Workbench &bench, QWidget *page, QCheckBox *setWiegand, QPushButton *run, QPushButton *stop,
                   std::function<void()> applySettings, std::function<void()> beforeRun = {});

    bool Running() const;

    // The question of "Set Wiegand"; true for Yes.
    static bool AskSetWiegand(QWidget *parent);

public slots:
    void RunClick();
    void StopClick();
    // Stops the loop when it runs (the stop-before-talk rule).
    void StopIfRunning();
    // Starts the library's worker again without the question (after new settings reached the reader).
    void Restart();

private:
    void SetRunning(bool running);

    Workbench &bench_;
    QWidget *page_;
    bool running_ = false;
    QCheckBox *setWiegand_;
    QPushButton *run_, *stop_;
    std::function<void()> applySettings_, beforeRun_;
};

}  // namespace qxtool
