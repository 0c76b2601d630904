#pragma once

#include "app/ProgramEnd.h"
#include "app/viewmodel/UpdateStudioEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <chrono>
#include <memory>

class MainUpdateStudioView;
class MenuBarExtra;
class QMainWindow;
class TruneAppActivationDelegate;
class TruneAppMenuController;
class UpdateStudioViewModel;

// The program: the one view model, the application delegate, the studio window with its menu
// bar (the command menu and Quit) and the tray item with its popup. It forwards commands to the
// view model and opens the studio window; nothing else. With no tray on the desktop, closing the
// studio window quits; with one, the program keeps running in the tray.
class TruneUpdateApp final : public QObject {
    Q_OBJECT

public:
    static constexpr QSize studioDefaultSize{1240, 780};
    static constexpr QSize studioMinimumSize{1080, 700};

    // The process's entry: one running copy per user (a later launch fronts it and exits), then
    // the program until it quits, which ends within `end`'s bounds. Returns the exit code.
    static int main(int argc, char* argv[], ProgramEnd::Options end = {});

    // How much a new program does at once: all of it, or only what a launch that steps aside for
    // the running copy may do unseen (the view model without its first work, the studio window
    // not shown, its menu bar); start() does the rest.
    enum class Start { atOnce, whenClaimed };

    explicit TruneUpdateApp(
        UpdateStudioEnvironment environment = UpdateStudioEnvironment::real(), QObject* parent = nullptr);
    TruneUpdateApp(UpdateStudioEnvironment environment, Start start, QObject* parent = nullptr);
    ~TruneUpdateApp() override;

    UpdateStudioViewModel& viewModel() const { return *m_viewModel; }
    TruneAppActivationDelegate& appDelegate() const { return *m_appDelegate; }
    QMainWindow& studioWindow() const { return *m_studioWindow; }
    MainUpdateStudioView& studioView() const { return *m_studioView; }
    TruneAppMenuController& menuController() const { return *m_menuController; }
    // None when the desktop has no tray.
    MenuBarExtra* menuBarExtra() const { return m_menuBarExtra.get(); }

    // Asks brew at once; begins the rest of the view model's first work and puts the tray item up
    // once the studio window has shown its first frame; once only.
    void start();
    // Shows the studio window (centred the first time) and brings it to the front.
    void openStudio();
    // The opener the view model keeps; bound again each time the window or the popup shows.
    void bindStudioWindowOpener();
    // Tells the user, over the studio window, that another program holds this program's name in
    // the session, so this copy runs without the hand-over to later launches.
    void tellNameHeldByAnother();
    // The quit has begun: hides every window and takes the tray item and the global hot key away
    // at once, so that nothing of this copy is seen or answers while its last writes land, and
    // has a copy started meanwhile read the settings again once they have landed.
    void withdraw();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window the window manager keeps from being painted (mapped minimised, say) holds the first
    // pass and the tray item back no longer than this.
    static constexpr std::chrono::milliseconds firstFrameWaitBound{1000};

    void buildStudioWindow();
    void buildMenuBar();
    // What start() leaves for after the studio window's first frame; once only.
    void startAfterFirstFrame();
    void setUpMenuBarExtra();
    void buildMenuBarExtra();

    // Declared first: the windows and menus below use it until they are gone.
    std::unique_ptr<UpdateStudioViewModel> m_viewModel;
    TruneAppActivationDelegate* m_appDelegate;
    std::unique_ptr<QMainWindow> m_studioWindow;
    MainUpdateStudioView* m_studioView = nullptr;
    TruneAppMenuController* m_menuController = nullptr;
    std::unique_ptr<MenuBarExtra> m_menuBarExtra;
    bool m_started = false;
    bool m_placed = false;
    bool m_studioWindowPainted = false;
    bool m_startedAfterFirstFrame = false;
};
