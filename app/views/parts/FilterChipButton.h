#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;
class UpdateHoverState;

// One filter chip of the Apps tab: its title on a capsule that is tinted with the accent while
// the chip is active and lit faintly while the pointer is over it (easing out over 0.12 s). It reads
// as a radio button, checked while active, so that a screen reader says which filter is shown; only
// the view sets that (setActive): a click asks for the chip's filter and leaves the state alone.
class FilterChipButton final : public QAbstractButton {
    Q_OBJECT

public:
    FilterChipButton(const QString& title, const QColor& accent, QWidget* parent = nullptr);

    bool isActive() const { return isChecked(); }
    void setActive(bool isActive);
    // Changes the title only when it differs.
    void setTitle(const QString& title);

    const UpdateHoverState& hover() const { return *m_hover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    void applyFont();

    QColor m_accent;
    UpdateHoverState* m_hover;
    QVariantAnimation* m_hoverAnimation;
    qreal m_hoverProgress = 0; // 0 away, 1 hovered
};
