#include "kit/ui/TruneFocusKeeper.h"

#include "tests/support/TestWaits.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A window whose content asks a keeper first, as the studio's does.
class KeptWindow final : public QWidget {
public:
    KeptWindow()
        : m_keeper(new TruneFocusKeeper(*this))
    {
    }

protected:
    bool focusNextPrevChild(bool next) override { return m_keeper->keepsFocus() || QWidget::focusNextPrevChild(next); }

private:
    TruneFocusKeeper* m_keeper;
};

// In Tab order: a side panel with "side"; a toolbar with "before", "busy" and "after"; "far" at
// the end of the window, where Qt itself would send the focus of a control going out of use.
class FocusKeeperTest : public ::testing::Test {
protected:
    FocusKeeperTest()
    {
        auto* side = new QWidget(&window);
        auto* toolbar = new QWidget(&window);
        sideButton = button(u"side"_s, side);
        before = button(u"before"_s, toolbar);
        busy = button(u"busy"_s, toolbar);
        after = button(u"after"_s, toolbar);
        far = button(u"far"_s, &window);
        (new QVBoxLayout(side))->addWidget(sideButton);
        auto* row = new QHBoxLayout(toolbar);
        for (QPushButton* control : {before, busy, after})
            row->addWidget(control);
        auto* column = new QVBoxLayout(&window);
        for (QWidget* part : {side, toolbar, static_cast<QWidget*>(far)})
            column->addWidget(part);
        window.show();
        activate(window);
        busy->setFocus(Qt::TabFocusReason);
        settle();
    }

    static QPushButton* button(const QString& name, QWidget* parent)
    {
        auto* control = new QPushButton(name, parent);
        control->setObjectName(name);
        control->setFocusPolicy(Qt::StrongFocus);
        return control;
    }

    static void activate(QWidget& shown)
    {
        shown.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    }

    static QString focused()
    {
        const QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName() : u"(nothing)"_s;
    }

    KeptWindow window;
    QPushButton* sideButton;
    QPushButton* before;
    QPushButton* busy;
    QPushButton* after;
    QPushButton* far;
};

} // namespace

// Disabled, the control keeps the focus and takes keys again once enabled; Tab goes on from it
// meanwhile, and the focus then stays where Tab put it.
TEST_F(FocusKeeperTest, ADisabledControlKeepsTheFocus)
{
    busy->setEnabled(false);
    settle();
    EXPECT_EQ(focused(), u"busy"_s);
    busy->setEnabled(true);
    settle();
    EXPECT_EQ(focused(), u"busy"_s);

    busy->setEnabled(false);
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(focused(), u"after"_s);
    busy->setEnabled(true);
    settle();
    EXPECT_EQ(focused(), u"after"_s) << "the user's move stands";
}

// Hidden, the control lends the focus to the nearest control in use: in its own toolbar, the one
// before it, else the one after it; with neither, the nearest before it in the window. Shown
// again, it has the focus back.
TEST_F(FocusKeeperTest, AHiddenControlLendsTheFocusToItsNearestNeighbourUntilItShows)
{
    struct Case {
        std::vector<QPushButton*> outOfUse;
        QString standIn;
    };
    const std::vector<Case> cases{
        {{}, u"before"_s},
        {{before}, u"after"_s},
        {{before, after}, u"side"_s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.standIn.toStdString());
        for (QPushButton* neighbour : test.outOfUse)
            neighbour->setEnabled(false);
        busy->hide();
        settle();
        EXPECT_EQ(focused(), test.standIn);
        busy->show();
        settle();
        EXPECT_EQ(focused(), u"busy"_s);
        for (QPushButton* neighbour : test.outOfUse)
            neighbour->setEnabled(true);
    }
}

// A stand-in the user acts on, or a control the user picks meanwhile, keeps the focus when the
// hidden control shows again.
TEST_F(FocusKeeperTest, TheUsersOwnChoiceMeanwhileStands)
{
    busy->hide();
    settle();
    ASSERT_EQ(focused(), u"before"_s);
    QTest::keyClick(before, Qt::Key_Space);
    busy->show();
    settle();
    EXPECT_EQ(focused(), u"before"_s);

    busy->setFocus(Qt::TabFocusReason);
    busy->hide();
    settle();
    QTest::mouseClick(far, Qt::LeftButton);
    busy->show();
    settle();
    EXPECT_EQ(focused(), u"far"_s);
}

// A window that becomes active while its focused control is disabled gets no focus from Qt: the
// nearest control in use has it until the control is enabled again.
TEST_F(FocusKeeperTest, AWindowActivatedWhileTheControlIsDisabledLendsItsFocus)
{
    QWidget other;
    other.show();
    activate(other);
    busy->setEnabled(false);
    settle();
    activate(window);
    settle();
    EXPECT_EQ(focused(), u"before"_s);
    busy->setEnabled(true);
    settle();
    EXPECT_EQ(focused(), u"busy"_s);
}
