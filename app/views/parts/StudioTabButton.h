#pragma once

#include <QAbstractButton>

// A button that shows one of several pages, such as a tab of the studio. It is checked while its
// page is shown, so that assistive technology says which page that is; only the view that shows
// the pages sets that (setActive): a click asks for the button's page and leaves the state alone.
class StudioTabButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit StudioTabButton(QWidget* parent = nullptr);

    bool isActive() const { return isChecked(); }
    // Repaints, and lays out again for the active look's size, only when the state changes.
    void setActive(bool active);

protected:
    void nextCheckState() override;
};
