#pragma once

#include "app/viewmodel/StudioState.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class SortMenuButton;
class TruneRowKeyArming;
class UninstallerAppListModel;
class UninstallerAppRowDelegate;
class UpdateStudioViewModel;

// The uninstaller's list of installed apps: a search field, the number of apps it finds with the
// sort menu, and the apps in the chosen order; clicking a row makes that app the target.
class UninstallerAppPicker final : public QWidget {
    Q_OBJECT

public:
    UninstallerAppPicker(UpdateStudioViewModel& viewModel, const QColor& accent, QWidget* parent = nullptr);

    UninstallerAppListModel& listModel() const { return *m_model; }
    QListView& listView() const { return *m_list; }

protected:
    // Return, Enter and Space pick the list's current row, as a click does; the keyboard enters
    // the list on the picked row.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSearchRow();
    QWidget* buildHeaderRow(const QColor& accent);
    QListView* buildList(const QColor& accent);
    QWidget* buildNoAppsNote();

    void sync(StudioFields fields);
    void syncRows();
    void syncTexts();
    void inspectRow(const QModelIndex& index);
    void enterOnPickedRow(Qt::FocusReason reason);

    UpdateStudioViewModel& m_viewModel;
    UninstallerAppListModel* m_model;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    SortMenuButton* m_sortMenu = nullptr;
    QListView* m_list = nullptr;
    TruneRowKeyArming* m_rowKeys = nullptr;
    UninstallerAppRowDelegate* m_delegate = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_noAppsTitle = nullptr;
    QLabel* m_noAppsDetail = nullptr;
};
