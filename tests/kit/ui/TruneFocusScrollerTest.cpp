#include "kit/ui/TruneFocusScroller.h"

#include "tests/support/TestWaits.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A window 200 px high around a page of twenty buttons, 40 px each, with a scroll area of its own
// around the last button's row: the page scrolls within the window, the row within the page.
class ScrolledPage : public ::testing::Test {
protected:
    ScrolledPage()
    {
        window.resize(300, 200);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* column = new QWidget;
        auto* buttons = new QVBoxLayout(column);
        for (int index = 0; index < 20; ++index)
            buttons->addWidget(control(u"button%1"_s.arg(index)));
        auto* rowContent = new QWidget;
        rowContent->setFixedSize(1000, 40);
        deepest = control(u"deepest"_s);
        deepest->setParent(rowContent);
        deepest->setGeometry(900, 0, 80, 40);
        row = new QScrollArea;
        row->setFixedHeight(70);
        row->setWidget(rowContent);
        buttons->addWidget(row);
        page = new QScrollArea;
        page->setWidgetResizable(true);
        page->setWidget(column);
        layout->addWidget(page);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static QPushButton* control(const QString& name)
    {
        auto* button = new QPushButton(name);
        button->setObjectName(name);
        button->setFixedHeight(40);
        return button;
    }

    static bool inSight(const QScrollArea& area, const QWidget& widget)
    {
        const QWidget* viewport = area.viewport();
        return viewport->rect().contains(QRect(widget.mapTo(viewport, QPoint()), widget.size()));
    }

    QPushButton* named(const QString& name) const { return window.findChild<QPushButton*>(name); }

    QWidget window;
    TruneFocusScroller scroller{window};
    QScrollArea* page = nullptr;
    QScrollArea* row = nullptr;
    QPushButton* deepest = nullptr;
};

// Given the focus by the program, as a screen or the focus keeper gives it, a control out of sight
// comes into sight in every scroll area around it, the inner one first.
TEST_F(ScrolledPage, AControlFocusedByTheProgramComesIntoSightInEveryAreaAroundIt)
{
    for (QWidget* target : {static_cast<QWidget*>(named(u"button15"_s)), static_cast<QWidget*>(deepest),
             static_cast<QWidget*>(named(u"button0"_s))}) {
        SCOPED_TRACE(target->objectName().toStdString());
        target->setFocus(Qt::OtherFocusReason);
        settle();
        EXPECT_TRUE(inSight(*page, *target));
        EXPECT_TRUE(!row->isAncestorOf(target) || inSight(*row, *target));
    }
}

// A click's control is under the pointer: the page stays where the user scrolled it.
TEST_F(ScrolledPage, AControlFocusedByAClickLeavesThePageWhereItIs)
{
    QScrollBar* bar = page->verticalScrollBar();
    bar->setValue(30);
    QPushButton* halfShown = named(u"button0"_s);
    ASSERT_FALSE(inSight(*page, *halfShown));
    QTest::mouseClick(halfShown, Qt::LeftButton, {}, QPoint(10, 35));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), halfShown);
    EXPECT_EQ(bar->value(), 30);
}

} // namespace
