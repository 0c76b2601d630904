#pragma once

#include "app/viewmodel/StudioState.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppIconThumbnail;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class StudioSymbolGlyph;
class TruneElidedLabel;
class TruneFeedbackButton;
class TruneFocusKeeper;
class TruneGlassButton;
class TrunePrimaryButton;
class TruneSpinner;
class UpdateStudioViewModel;

// The content of the tray item's popup: the status header, the first Trash alert, up to five
// outdated apps and the footer buttons. `onOpenStudio` brings the studio window to the front.
class MenuBarUpdatePopoverView final : public QWidget {
    Q_OBJECT

public:
    MenuBarUpdatePopoverView(UpdateStudioViewModel& viewModel, std::function<void()> onOpenStudio, const QColor& accent,
        QWidget* parent = nullptr);

    static constexpr int popoverWidth = 340;
    static constexpr int maximumAppRows = 5;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    // One row of an outdated app: what it shows and the widgets that show it. A row stays while
    // its app stays among the first pending apps, so the button the user is on keeps the focus.
    struct AppRow {
        InstalledAppRecord app;
        bool viaHomebrew = false;
        QWidget* widget = nullptr;
        AppIconThumbnail* icon = nullptr;
        TruneElidedLabel* name = nullptr;
        QLabel* version = nullptr;
        TruneGlassButton* button = nullptr;
    };

    QWidget* buildHeader();
    QWidget* buildTrashAlert();
    QWidget* buildFooter();
    void buildAppRow(AppRow& row);
    void showInRow(const AppRow& row) const;
    const AppRow* rowOf(const QString& appID) const;
    std::optional<int> placeOfFocusedRow() const;
    void focusHeirOfPlace(int place);

    void sync(StudioFields fields);
    void syncHeader();
    void syncTrashAlert();
    void syncAppRows();
    void syncAllCurrentLine();
    void syncRowButtons();
    void syncFooter();
    void fitFooter();
    void orderTabStops();

    UpdateStudioViewModel& m_viewModel;
    std::function<void()> m_onOpenStudio;
    QColor m_accent;
    TruneFocusKeeper* m_focusKeeper;

    QLabel* m_statusLabel = nullptr;
    TruneSpinner* m_spinner = nullptr;
    TruneFeedbackButton* m_feedbackButton = nullptr;
    QAbstractButton* m_trashAlertButton = nullptr;
    QLabel* m_trashAlertTitle = nullptr;
    QLabel* m_trashAlertDetail = nullptr;
    QWidget* m_appRows = nullptr;
    QVBoxLayout* m_appRowsLayout = nullptr;
    std::vector<AppRow> m_rows;
    QWidget* m_allCurrentLine = nullptr;
    StudioSymbolGlyph* m_allCurrentSymbol = nullptr;
    QLabel* m_allCurrentLabel = nullptr;
    TruneGlassButton* m_checkButton = nullptr;
    TruneGlassButton* m_stopButton = nullptr;
    TruneGlassButton* m_upgradeAllButton = nullptr;
    TrunePrimaryButton* m_openStudioButton = nullptr;
    QHBoxLayout* m_footerFirstRow = nullptr;
    QHBoxLayout* m_footerSecondRow = nullptr;
};
