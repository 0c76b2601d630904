#include "kit/ui/TruneFocusKeeper.h"

#include "tests/support/TestWaits.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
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

QPushButton* button(const QString& name, QWidget* parent)
{
    auto* control = new QPushButton(name, parent);
    control->setObjectName(name);
    control->setFocusPolicy(Qt::StrongFocus);
    return control;
}

void activate(QWidget& shown)
{
    shown.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
}

QString focused()
{
    const QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : u"(nothing)"_s;
}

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

// In a window that names no rest point, a control that holds a setting is passed over, however
// near: its Space or arrow keys would change it.
TEST_F(FocusKeeperTest, AWindowWithoutRestPointsNeverLendsTheFocusToASetting)
{
    auto* option = new QCheckBox(u"option"_s, before->parentWidget());
    auto* choice = new QComboBox(before->parentWidget());
    choice->addItems({u"one"_s, u"two"_s});
    auto* row = static_cast<QHBoxLayout*>(before->parentWidget()->layout());
    row->insertWidget(2, option);
    row->insertWidget(3, choice);
    option->show();
    choice->show();
    QWidget::setTabOrder(before, option);
    QWidget::setTabOrder(option, choice);
    QWidget::setTabOrder(choice, busy);
    settle();
    busy->hide();
    settle();
    EXPECT_EQ(focused(), u"before"_s);
}

namespace {

// A window of parts as a studio has them, in Tab order: a header with the window's rest point, the
// text "heading", the command "check" and "open", which opens a drawer; a screen with the check box
// "option", the commands "busy" and "other", and a stack whose pages are its list (the screen's rest
// point) and a note that takes no keys; the drawer, with "close".
class ScreensKeeperTest : public ::testing::Test {
protected:
    ScreensKeeperTest()
    {
        auto* header = new QWidget(&window);
        auto* heading = new QLabel(u"Heading"_s, header);
        heading->setObjectName(u"heading"_s);
        heading->setFocusPolicy(Qt::TabFocus);
        check = button(u"check"_s, header);
        opener = button(u"open"_s, header);
        (new QHBoxLayout(header))->addWidget(heading);
        header->layout()->addWidget(check);
        header->layout()->addWidget(opener);
        TruneFocusKeeper::nameRestPoint(window, heading);
        screen = makeScreen(u"list"_s);
        drawer = new QWidget(&window);
        (new QVBoxLayout(drawer))->addWidget(button(u"close"_s, drawer));
        TruneFocusKeeper::nameOpener(*drawer, *opener);
        column = new QVBoxLayout(&window);
        for (QWidget* part : {header, screen, drawer})
            column->addWidget(part);
        window.show();
        activate(window);
        settle();
    }

    QWidget* makeScreen(const QString& listName)
    {
        auto* made = new QWidget(&window);
        auto* option = new QCheckBox(u"option"_s, made);
        option->setObjectName(u"option"_s);
        auto* row = new QHBoxLayout;
        row->addWidget(option);
        for (const QString& name : {u"busy"_s, u"other"_s})
            row->addWidget(button(name, made));
        stack = new QStackedWidget(made);
        list = new QListWidget(stack);
        list->setObjectName(listName);
        list->addItems({u"one"_s, u"two"_s});
        note = new QLabel(u"Nothing here."_s, stack);
        stack->addWidget(list);
        stack->addWidget(note);
        auto* layout = new QVBoxLayout(made);
        layout->addLayout(row);
        layout->addWidget(stack);
        TruneFocusKeeper::nameRestPoint(*made, list);
        return made;
    }

    QWidget* named(const QString& name) const { return window.findChild<QWidget*>(name); }

    void focus(const QString& name)
    {
        named(name)->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(focused(), name);
    }

    // Whether the focus is on a control a user can Tab to, which no press would start work on.
    static ::testing::AssertionResult onAQuietControl()
    {
        const QWidget* widget = QApplication::focusWidget();
        if (!widget || !widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus))
            return ::testing::AssertionFailure() << "focus on " << focused().toStdString();
        return ::testing::AssertionSuccess();
    }

    KeptWindow window;
    QVBoxLayout* column = nullptr;
    QPushButton* check = nullptr;
    QPushButton* opener = nullptr;
    QWidget* screen = nullptr;
    QStackedWidget* stack = nullptr;
    QListWidget* list = nullptr;
    QLabel* note = nullptr;
    QWidget* drawer = nullptr;
};

} // namespace

// A drawer deleted with the focus inside (closed by its own button) gives the focus to the control
// that opened it; a drawer hidden does the same.
TEST_F(ScreensKeeperTest, AClosedAreaGivesTheFocusBackToItsOpener)
{
    focus(u"close"_s);
    drawer->hide();
    settle();
    EXPECT_EQ(focused(), u"open"_s);

    drawer->show();
    focus(u"close"_s);
    delete drawer;
    settle();
    EXPECT_EQ(focused(), u"open"_s);
}

// A screen replaced while the focus is in it: the focus goes to the new screen's rest point, at once
// when it is in use, else when it comes into use, waiting meanwhile on the window's rest point (never
// on nothing, on a command or on a setting).
TEST_F(ScreensKeeperTest, AReplacedScreenHandsTheFocusToTheFirstControlOfTheNewOne)
{
    for (const bool listFilledLater : {false, true}) {
        SCOPED_TRACE(listFilledLater ? "list filled later" : "list at once");
        focus(list->objectName());
        delete screen;
        screen = makeScreen(u"newList"_s);
        if (listFilledLater)
            stack->setCurrentWidget(note);
        column->insertWidget(1, screen);
        screen->show();
        settle();
        if (listFilledLater) {
            EXPECT_EQ(focused(), u"heading"_s);
            stack->setCurrentWidget(list);
            settle();
        }
        EXPECT_EQ(focused(), u"newList"_s);
        list->setObjectName(u"list"_s);
    }
}

// A stacked page that comes in takes the focus of the page going out, although it takes no keys
// itself: the focus passes on to the rest point around it in use, not to the check box beside it.
TEST_F(ScreensKeeperTest, AStackedPageThatTakesNoKeysPassesTheFocusOn)
{
    focus(u"list"_s);
    stack->setCurrentWidget(note);
    settle();
    EXPECT_EQ(focused(), u"heading"_s);
    EXPECT_TRUE(onAQuietControl());
}

// A command that goes away lends the focus to its screen's rest point, never to the command beside
// it, which the next Space would run, nor to the check box, which it would tick; with the list out
// of sight, to the window's rest point.
TEST_F(ScreensKeeperTest, AStandInIsNeverACommandBesideTheControl)
{
    focus(u"busy"_s);
    named(u"busy"_s)->hide();
    settle();
    EXPECT_EQ(focused(), u"list"_s);

    named(u"busy"_s)->show();
    settle();
    ASSERT_EQ(focused(), u"busy"_s) << "shown again, it has the focus back";
    stack->setCurrentWidget(note);
    named(u"busy"_s)->hide();
    settle();
    EXPECT_EQ(focused(), u"heading"_s);
}

// A control kept out of use hands its focus on once its screen names another rest point (nothing is
// left for it to do); enabled again later, it does not take the focus back. The window's own rest
// point, which follows the page shown, says nothing of the controls on the page.
TEST_F(ScreensKeeperTest, AControlKeptOutOfUseHandsTheFocusToARenamedRestPoint)
{
    auto* done = new QLabel(u"All done."_s, screen);
    done->setObjectName(u"done"_s);
    done->setFocusPolicy(Qt::TabFocus);
    screen->layout()->addWidget(done);
    focus(u"busy"_s);
    named(u"busy"_s)->setEnabled(false);
    settle();
    TruneFocusKeeper::nameRestPoint(window, check);
    settle();
    ASSERT_EQ(focused(), u"busy"_s) << "the window's rest point renamed";

    TruneFocusKeeper::nameRestPoint(*screen, done);
    settle();
    EXPECT_EQ(focused(), u"done"_s);
    named(u"busy"_s)->setEnabled(true);
    settle();
    EXPECT_EQ(focused(), u"done"_s);
}
