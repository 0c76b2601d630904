/*
 * Tests TruneFeedbackButton in its compact and pill styles and in English and Turkish. Each test
 * runs under a TempHome. The click tests install a FakeXdgOpen and compare its recorded calls with
 * the form URL: base address, language path, then a query of kind, source, OS, app and version.
 * Other tests check that kind and address leave the drawing unchanged and that only a failing
 * opener raises browserFailed. The rest cover titles, tooltips and accessible names per language,
 * the compact size kept in any bar, and screenshots.
 */
#include "kit/ui/TruneFeedbackButton.h"

#include "kit/ui/TruneButtonText.h"
#include "kit/ui/TruneGroundBackground.h"
#include "tests/support/FakeXdgOpen.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Style = TruneFeedbackButtonStyle;

// Defaults give a feature form at a test host; tests vary only language, kind and base address.
TruneFeedbackTarget target(TruneLanguage language, TruneFeedbackKind kind = TruneFeedbackKind::feature,
    const QString& baseURL = u"https://form.test"_s)
{
    // The app name shows up lowercased as "truneupdate" in the expected query and the version as
    // "1.0.0", while the build "100" never appears there.
    return {.appName = u"TruneUpdate"_s,
        .version = {u"1.0.0"_s, u"100"_s},
        .kind = kind,
        .language = language,
        .baseURL = baseURL};
}

QString osQueryValue()
{
    // The OS description is percent-encoded with the listed characters left literal, so a space
    // becomes "%20" while "/" and ":" stay, matching how the expected query is built.
    return QString::fromLatin1(QUrl::toPercentEncoding(TruneFeedbackService::currentOSDescription(), "!$'()*,;:@/?"));
}

QImage imageOf(TruneFeedbackButton& button)
{
    // Each button is grabbed at its own size hint, so a difference in hint would show up as a
    // difference in image.
    button.resize(button.sizeHint());
    return button.grab().toImage();
}

} // namespace

TEST(TruneFeedbackButtonTest, AClickOpensTheWebFormForTheTargetInEitherLook)
{
    const TempHome home;
    const FakeXdgOpen opener;
    struct Case {
        Style style;
        TruneLanguage language;
        QString expected;
    };
    // The query is the same in every case; only the path differs by language, "/en/feedback"
    // against "/tr/geri-bildirim".
    const QString query
        = u"?type=feature&source=desktop_app&os="_s + osQueryValue() + u"&app=truneupdate&version=1.0.0"_s;
    const std::vector<Case> cases{
        {Style::compactIcon, TruneLanguage::en, u"https://form.test/en/feedback"_s + query},
        {Style::compactIcon, TruneLanguage::tr, u"https://form.test/tr/geri-bildirim"_s + query},
        {Style::labeledPill, TruneLanguage::en, u"https://form.test/en/feedback"_s + query},
        {Style::labeledPill, TruneLanguage::tr, u"https://form.test/tr/geri-bildirim"_s + query},
    };
    std::vector<QStringList> expected;
    for (const Case& c : cases) {
        TruneFeedbackButton button(target(c.language), c.style);
        button.resize(button.sizeHint());
        button.show();
        // A real press and release at the centre, not click(), so the mouse path is exercised.
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        expected.push_back({c.expected});
        // Waiting for the running count keeps each click's single URL apart from the next case's.
        ASSERT_TRUE(opener.waitForCalls(qsizetype(expected.size())));
    }
    EXPECT_EQ(opener.calls(), expected);
}

TEST(TruneFeedbackButtonTest, KindAndAddressTravelToTheFormWithoutChangingTheLook)
{
    const TempHome home;
    const FakeXdgOpen opener;
    for (const Style style : {Style::compactIcon, Style::labeledPill}) {
        TruneFeedbackButton feature(target(TruneLanguage::en), style);
        // The bug target differs in kind and in base address; equal images show that neither
        // changes the drawing.
        TruneFeedbackButton bug(target(TruneLanguage::en, TruneFeedbackKind::bug, u"http://127.0.0.1:8/"_s), style);
        EXPECT_EQ(imageOf(feature), imageOf(bug));
    }
    TruneFeedbackButton bug(
        target(TruneLanguage::en, TruneFeedbackKind::bug, u"http://127.0.0.1:8/"_s), Style::compactIcon);
    bug.click();
    ASSERT_TRUE(opener.waitForCalls(1));
    const QUrl opened(opener.calls().at(0).value(0));
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery), u"http://127.0.0.1:8/en/feedback"_s);
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(u"type"_s), u"bug"_s);
}

// Only a form the desktop could not show is reported, once a click's opener has answered.
TEST(TruneFeedbackButtonTest, AFormTheDesktopCouldNotShowIsReported)
{
    const TempHome home;
    // Status 0 stands for an opener that succeeded and 3 for one that failed; only the failing run
    // may raise browserFailed, once.
    for (const int openerStatus : {0, 3}) {
        SCOPED_TRACE(openerStatus);
        const FakeXdgOpen opener(openerStatus);
        TruneFeedbackButton button(target(TruneLanguage::en), Style::compactIcon);
        QSignalSpy failed(&button, &TruneFeedbackButton::browserFailed);
        button.click();
        ASSERT_TRUE(opener.waitForCalls(1));
        // Waiting for the global pool, then processing events, lets any queued result reach the
        // spy before it is counted.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(failed.count(), openerStatus == 0 ? 0 : 1);
    }
    EXPECT_EQ(TruneFeedbackService::browserFailureText(TruneLanguage::en),
        u"Could not open the feedback form in the browser."_s);
    EXPECT_EQ(
        TruneFeedbackService::browserFailureText(TruneLanguage::tr), u"Geri bildirim formu tarayıcıda açılamadı."_s);
}

TEST(TruneFeedbackButtonTest, TextsInBothLanguagesAndWhereEachLookShowsThem)
{
    const TempHome home;
    const QString helpEn = u"Listening to you — Report a bug or share an idea"_s;
    const QString helpTr = u"Sizi dinliyoruz — Hata bildir veya fikir paylaş"_s;

    TruneFeedbackButton compact(target(TruneLanguage::en), Style::compactIcon);
    // The compact style shows no text; its help lives in the tooltip and the accessible name.
    EXPECT_EQ(compact.text(), u""_s);
    EXPECT_EQ(compact.toolTip(), helpEn);
    EXPECT_EQ(compact.accessibleName(), helpEn);

    TruneFeedbackButton pill(target(TruneLanguage::en), Style::labeledPill);
    // The '&' in the title is shown as written, so the button gets no mnemonic shortcut.
    EXPECT_EQ(truneShownButtonText(pill.text()), u"Send Feedback & Ideas"_s);
    EXPECT_TRUE(pill.shortcut().isEmpty()) << "the \"&\" is shown, not taken for a shortcut";
    EXPECT_EQ(pill.toolTip(), helpEn);
    EXPECT_EQ(pill.accessibleName(), u"Send Feedback & Ideas"_s);

    const int englishWidth = pill.sizeHint().width();
    compact.setLanguage(TruneLanguage::tr);
    pill.setLanguage(TruneLanguage::tr);
    EXPECT_EQ(compact.toolTip(), helpTr);
    EXPECT_EQ(compact.accessibleName(), helpTr);
    EXPECT_EQ(compact.text(), u""_s);
    EXPECT_EQ(truneShownButtonText(pill.text()), u"Geri Bildirim & Fikir Gönder"_s);
    EXPECT_EQ(pill.accessibleName(), u"Geri Bildirim & Fikir Gönder"_s);
    EXPECT_EQ(pill.toolTip(), helpTr);
    // Switching language must resize the pill to its new title.
    EXPECT_NE(pill.sizeHint().width(), englishWidth) << "the pill sizes itself to the new title";
    EXPECT_EQ(pill.target().language, TruneLanguage::tr);
}

TEST(TruneFeedbackButtonTest, TheCompactCapsuleKeepsItsSizeInANarrowBar)
{
    const TempHome home;
    QWidget bar;
    auto* layout = new QHBoxLayout(&bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* compact = new TruneFeedbackButton(target(TruneLanguage::en), Style::compactIcon);
    layout->addWidget(compact);
    const QSize ideal = compact->sizeHint();
    EXPECT_GE(ideal.width(), 20);
    EXPECT_GE(ideal.height(), 15);
    // In a 4 × 4 bar and in a 400 × 60 bar alike, the compact button stays exactly at its hint,
    // neither squeezed nor stretched.
    for (const QSize size : {QSize(4, 4), QSize(400, 60)}) {
        bar.resize(size);
        bar.show();
        // activate applies the layout at once, so the size read next reflects the new bar size.
        layout->activate();
        EXPECT_EQ(compact->size(), ideal) << size.width();
    }
}

TEST(TruneFeedbackButtonTest, Screenshots)
{
    const TempHome home;
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        TruneGroundBackground ground(TruneProductPalette::deepEmerald);
        auto* layout = new QHBoxLayout(&ground);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(12);
        auto* compact = new TruneFeedbackButton(target(language), Style::compactIcon);
        auto* pill = new TruneFeedbackButton(target(language), Style::labeledPill);
        layout->addWidget(compact);
        layout->addWidget(pill);
        ground.resize(ground.sizeHint());
        ground.show();
        saveScreenshot(ground, u"feedback-button-both-"_s + language.rawValue());

        // The icon alone beside the pill with its title in the language shown, both enabled.
        EXPECT_TRUE(compact->text().isEmpty());
        EXPECT_EQ(truneShownButtonText(pill->text()), TruneFeedbackButton::title(language));
        for (const TruneFeedbackButton* button : {compact, pill}) {
            EXPECT_TRUE(button->isEnabled());
            // Neither button may be squeezed below its own size hint.
            EXPECT_GE(button->width(), button->sizeHint().width());
        }
        expectEveryWidgetShownWhole(ground);
        expectNoneOverlap({compact, pill});
    }
}
