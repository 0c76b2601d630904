#pragma once

#include <QLabel>

// A text the keyboard focus can rest on, such as a list's empty state: Tab stops at it, a screen
// reader reads it out, and no key does anything there. It shows the focus ring while it has the
// focus from the keyboard.
class TruneRestText final : public QLabel {
public:
    TruneRestText(const QFont& font, const QColor& color, const QString& objectName);

protected:
    void paintEvent(QPaintEvent* event) override;
};
