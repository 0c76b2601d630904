#pragma once

#include "app/views/parts/AccessibleRows.h"
#include "kit/localization/TruneLanguage.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <QPixmap>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

struct HomebrewItem;
class QAbstractButton;
class QKeyEvent;
class TruneGlassButton;
class TrunePrimaryButton;

// Paints one Homebrew package as a row of the Homebrew tab's list (a HomebrewPackagesListModel):
// its kind tile, names, kind and dependency tags, description, version state and buttons. The
// buttons are hit-tested here: a click that is released on the button it pressed announces it
// through buttonClicked, for the view to act on, unless the button is disabled (a Homebrew command
// runs). Their tooltips come from helpEvent. A screen reader reads a row as its texts and offers
// its buttons that take presses as the row's actions.
class HomebrewPackageRowDelegate final : public QStyledItemDelegate, public AccessibleRows {
    Q_OBJECT

public:
    enum class RowButton { homePage, upgrade, uninstall, install };

    struct ButtonPlace {
        RowButton button;
        QRect rect;
        bool enabled = true;
    };

    HomebrewPackageRowDelegate(const QColor& accent, QObject* parent = nullptr);
    ~HomebrewPackageRowDelegate() override;

    // What the rows show besides their own data, set by the view from its state: the language of
    // their texts, and whether a Homebrew command runs (every button but the home page's then waits).
    void setLanguage(TruneLanguage language);
    void setBrewCommandRunning(bool running);

    // The colour that marks casks wherever the studio shows Homebrew packages.
    static QColor caskOrange();

    // What the row of a package says, as it is painted.
    struct RowTexts {
        QString fullName;
        QString secondaryName; // the name, when it differs from the full name; else empty
        QString kindTag;
        QString dependencyTag; // only for a formula installed as a dependency; else empty
        QString description;   // empty: no second line
        // Nothing for a package that is not installed; the installed and the latest version
        // when it is outdated; else the one version it is at.
        QStringList version;
    };
    RowTexts rowTexts(const HomebrewItem& item) const;

    // The buttons the row of `item` shows when it fills `rowRect`, left to right.
    std::vector<ButtonPlace> buttonsOf(const HomebrewItem& item, const QRect& rowRect) const;
    // Whether `event`, pressed on the list's current row, stands for the row's `button`: Return for
    // Upgrade or Install, Delete (or Backspace) for the uninstall, Ctrl+O for the home page.
    static bool isKeyOf(RowButton button, const QKeyEvent& event);
    // The button under `position`, when there is one.
    std::optional<ButtonPlace> buttonAt(const HomebrewItem& item, const QRect& rowRect, const QPoint& position) const;

    QString accessibleRowText(const QModelIndex& index) const override;
    std::vector<AccessibleRowAction> accessibleRowActions(const QModelIndex& index) override;

    // Every row has the same height (see rowHeight), so the list lays out thousands of rows at once.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void buttonClicked(HomebrewPackageRowDelegate::RowButton button, int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    QString text(const QString& english, const QString& turkish) const;
    int rowHeight() const;
    QColor kindColor(const HomebrewItem& item) const;
    QString buttonText(RowButton button) const;
    QString buttonName(RowButton button) const;
    QString keyName(RowButton button) const;
    std::vector<RowButton> buttonKinds(const HomebrewItem& item) const;
    bool isEnabled(RowButton button) const;
    QAbstractButton& lookOf(RowButton button) const;
    QSize buttonSize(RowButton button) const;
    const QPixmap& buttonImage(const ButtonPlace& place, qreal ratio) const;
    void paintTextColumn(
        QPainter& painter, const HomebrewItem& item, const RowTexts& texts, const QRectF& column) const;
    // Paints the version block right-aligned against `right`; returns its left edge.
    qreal paintVersionBlock(QPainter& painter, const QStringList& version, const QRectF& row, qreal right) const;
    void paintButton(QPainter& painter, const ButtonPlace& place) const;

    QColor m_accent;
    TruneLanguage m_language = TruneLanguage::en;
    bool m_brewCommandRunning = false;
    // Never shown: they lend their size and look to the painted buttons.
    std::unique_ptr<TrunePrimaryButton> m_primaryLook;
    std::unique_ptr<TruneGlassButton> m_glassLook;
    QPersistentModelIndex m_pressedIndex;
    std::optional<RowButton> m_pressedButton;
    mutable std::optional<int> m_rowHeight;
    // Every row shows its buttons alike, so each look is laid out and rendered once, not for every
    // row of every frame: the sizes by button, the images by button, enabled, width, height and
    // pixel ratio. Their texts are in the language, which drops them when it changes.
    mutable std::map<RowButton, QSize> m_buttonSizes;
    using ButtonImageKey = std::tuple<RowButton, bool, int, int, qreal>;
    mutable std::map<ButtonImageKey, QPixmap> m_buttonImages;
};
