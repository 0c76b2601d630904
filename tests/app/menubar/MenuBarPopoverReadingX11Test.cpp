#include "app/menubar/MenuBarExtra.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"

#include <QAccessible>

#include <iostream>

using namespace Qt::StringLiterals;
using namespace studioaccessibility;

// The tray's popover as a screen reader meets it, with accessibility on before anything is built:
// from the application down to each row's button. With TRUNE_PRINT_ACCESSIBLE_WALK=1 the test
// prints what it reads.

namespace {

// "<role> "<name>"" for each control under `node` where it is shown, depth first.
void readButtons(QAccessibleInterface* node, QStringList& lines)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    if (const QString role = interactiveRoleName(node->role()); !role.isEmpty())
        lines.append(role + u" \""_s + node->text(QAccessible::Name) + u'"');
    for (int child = 0; child < node->childCount(); ++child)
        readButtons(node->child(child), lines);
}

} // namespace

class PopoverReadingTest : public StudioWithSamplesTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the popover is built";
    }
};

// Opened from the tray, the popover is one of the application's children; its row buttons say
// which app they update, in each language, in the order they are shown.
TEST_F(PopoverReadingTest, TheOpenPopoverReadsEachRowButtonWithItsAppInBothLanguages)
{
    openStudioWithSamples();
    ASSERT_TRUE(waitUntil([&] {
        const auto feedy = installed(u"Feedy"_s);
        return feedy && feedy->updateAvailable;
    }));
    MenuBarExtra extra(
        *model, [] {}, accentColor(TruneProductPalette::deepEmerald));
    extra.showPopup();
    settle();
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        settle();
        QAccessibleInterface* application = accessibleOf(qApp);
        QAccessibleInterface* popup = nullptr;
        for (int index = 0; index < application->childCount() && !popup; ++index) {
            if (application->child(index)->object() == extra.popup())
                popup = application->child(index);
        }
        ASSERT_NE(popup, nullptr) << "the popover is among the application's children";
        QStringList lines;
        readButtons(popup, lines);
        if (qEnvironmentVariableIntValue("TRUNE_PRINT_ACCESSIBLE_WALK") == 1) {
            std::cout << "== popover (" << language.rawValue().toStdString() << ")\n";
            for (const QString& line : std::as_const(lines))
                std::cout << "  " << line.toStdString() << '\n';
        }
        const QString feedy
            = language == TruneLanguage::en ? u"button \"Download Feedy\""_s : u"button \"Feedy uygulamasını indir\""_s;
        EXPECT_TRUE(lines.contains(feedy)) << lines.join(u'\n').toStdString();
        EXPECT_FALSE(lines.contains(u"button \"Download\""_s) || lines.contains(u"button \"İndir\""_s));
    }
    extra.popup()->close();
}
