#include "app/views/shell/TrashLeftoverBanner.h"
#include "kit/platform/TruneTrash.h"
#include "kit/ui/TruneToastBanner.h"
#include "tests/app/ToastLog.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"
#include "tests/support/TreeRemoval.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// Every outcome the studio shows as a toast or in the Trash banner is announced to a screen reader
// as it appears, in the interface language: the message reads as a notification, which starts
// showing (what this desktop's bridge passes on and its screen reader speaks) and raises an alert.

namespace {

// What a screen reader is told about an object, as the event arrives.
struct Told {
    QAccessible::Event event;
    QAccessible::Role role;
    QString name;
    QObject* object;
};

std::vector<Told>* toldLog = nullptr;

void recordEvent(QAccessibleEvent* event)
{
    QAccessibleInterface* about = event->accessibleInterface();
    if (toldLog && about && about->isValid())
        toldLog->push_back({event->type(), about->role(), about->text(QAccessible::Name), event->object()});
}

// A screen reader's ear on the accessibility bus: it asks the registry for the events it names,
// as a screen reader does, hears every event of the program in the order sent, and reads the role
// and name of an object from the program over the bus.
class BusListener final : public QObject {
    Q_OBJECT

public:
    // One event as heard: its interface's last part ("Object", "Focus"...), its signal
    // ("StateChanged"...), its kind ("showing", "accessible-name"...) and first detail.
    struct Heard {
        QString family;
        QString member;
        QString kind;
        int detail = 0;
        QString sender;
        QString path;
    };

    struct Shown {
        QString role;
        QString name;
    };

    // "object:" and "focus:" as a screen reader subscribes; an object that starts showing alone
    // by default.
    bool start(const QStringList& events = {u"object:state-changed:showing"_s})
    {
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
        if (!address.isValid())
            return false;
        m_bus = QDBusConnection::connectToBus(address.value(), u"busListener"_s);
        if (!m_bus.isConnected())
            return false;
        for (const QString& family : {u"Object"_s, u"Focus"_s, u"Window"_s}) {
            if (!m_bus.connect(QString(), QString(), u"org.a11y.atspi.Event."_s + family, QString(), this,
                    SLOT(receive(QDBusMessage))))
                return false;
        }
        for (const QString& event : events) {
            QDBusMessage subscribe = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s,
                u"/org/a11y/atspi/registry"_s, u"org.a11y.atspi.Registry"_s, u"RegisterEvent"_s);
            subscribe << event;
            if (m_bus.call(subscribe).type() != QDBusMessage::ReplyMessage)
                return false;
        }
        return true;
    }

    ~BusListener() override { QDBusConnection::disconnectFromBus(u"busListener"_s); }

    // The objects that started showing since the last call, read as they are now.
    std::vector<Shown> take()
    {
        std::vector<Shown> shown;
        for (const Heard& event : takeHeard()) {
            if (startsShowing(event))
                shown.push_back(read(event));
        }
        return shown;
    }

    // Every event heard since the last call. Waits first for what the program sent before now: it
    // answers a question only after the events it sent before it.
    std::vector<Heard> takeHeard()
    {
        if (!m_heard.empty())
            ask(m_heard.back().sender, u"/org/a11y/atspi/accessible/root"_s, u"GetRoleName"_s);
        return std::exchange(m_heard, {});
    }

    static bool startsShowing(const Heard& event)
    {
        return event.member == u"StateChanged"_s && event.kind == u"showing"_s && event.detail == 1;
    }

    Shown read(const Heard& event)
    {
        return {ask(event.sender, event.path, u"GetRoleName"_s), property(event.sender, event.path, u"Name"_s)};
    }

private slots:
    void receive(const QDBusMessage& signal)
    {
        const QVariantList arguments = signal.arguments();
        m_heard.push_back({signal.interface().section(u'.', -1), signal.member(), arguments.value(0).toString(),
            arguments.value(1).toInt(), signal.service(), signal.path()});
    }

private:
    // The program answers on its own thread's event loop: the call waits while events run.
    QVariant answer(const QDBusMessage& question)
    {
        QDBusPendingCall call = m_bus.asyncCall(question);
        if (!waitUntil([&] { return call.isFinished(); }) || call.isError())
            return {};
        const QVariant value = call.reply().arguments().value(0);
        return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
    }

    QString ask(const QString& sender, const QString& path, const QString& method)
    {
        return answer(QDBusMessage::createMethodCall(sender, path, u"org.a11y.atspi.Accessible"_s, method)).toString();
    }

    QString property(const QString& sender, const QString& path, const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(sender, path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        get << u"org.a11y.atspi.Accessible"_s << name;
        return answer(get).toString();
    }

    QDBusConnection m_bus{QString()};
    std::vector<Heard> m_heard;
};

} // namespace

// The studio, whose Trash can be made unusable.
class OutcomeStudioTest : public StudioWithSamplesTest {
protected:
    // The Trash turns into a plain file, so that every move to it is refused.
    QString breakTheTrash()
    {
        const QString trash = home.home.dataHome() + u"/Trash"_s;
        EXPECT_TRUE(TreeRemoval::removeTree(trash));
        BundleMaker::writeFile(trash, "not a folder");
        return trash;
    }
};

class OutcomeAnnouncementTest : public OutcomeStudioTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the studio is built";
        toldLog = &told;
        QAccessible::installUpdateHandler(recordEvent);
    }

    void TearDown() override
    {
        QAccessible::installUpdateHandler(nullptr);
        toldLog = nullptr;
    }

    // The messages announced since the last call: each an alert about a notification that was
    // told to start showing at the same time (a toast made anew shows by itself).
    QStringList takeAnnouncements()
    {
        QStringList messages;
        for (size_t index = 0; index < told.size(); ++index) {
            const Told& alert = told[index];
            if (alert.event != QAccessible::Alert)
                continue;
            EXPECT_EQ(alert.role, QAccessible::Notification) << alert.name.toStdString();
            const bool shown = std::any_of(
                told.begin(), told.begin() + static_cast<std::ptrdiff_t>(index), [&](const Told& earlier) {
                    return earlier.event == QAccessible::ObjectShow && earlier.object == alert.object
                        && earlier.role == QAccessible::Notification && earlier.name == alert.name;
                });
            EXPECT_TRUE(shown) << "the notification starts showing: " << alert.name.toStdString();
            messages.append(alert.name);
        }
        told.clear();
        return messages;
    }

    std::vector<Told> told;
};

// A refused move in either language, the same refusal again while its toast still shows, a
// failed open, a finished brew command and a successful move: each toast is read out as it is
// shown, in the language it is shown in, also when it takes the place of a toast on screen.
TEST_F(OutcomeAnnouncementTest, EveryToastIsAnnouncedInTheInterfaceLanguage)
{
    openStudioWithSamples();
    ASSERT_TRUE(inspect(u"Lumen"_s));
    const QString trash = breakTheTrash();
    ToastLog toasts(*model);

    struct Case {
        const char* outcome;
        TruneLanguage language;
        std::function<void()> act;
        QString inFirstToast;
    };
    const std::vector<Case> cases{
        {"refused move", TruneLanguage::en, [&] { moveInspectedLeftovers(); }, u"the Trash ("_s + trash},
        {"refused move", TruneLanguage::tr, [&] { moveInspectedLeftovers(); }, u"Çöp Sepeti ("_s + trash},
        {"the same refusal again", TruneLanguage::tr, [&] { moveInspectedLeftovers(); }, u"Çöp Sepeti ("_s + trash},
        {"failed open", TruneLanguage::en, [&] { model->openWebPage(QUrl(u"https://www.mozilla.org/firefox/"_s)); },
            u"Could not open https://www.mozilla.org/firefox/"_s},
        {"finished brew command", TruneLanguage::tr,
            [&] {
                model->runBrewUpdateMetadata();
                ASSERT_TRUE(waitUntil([&] { return !model->state().isBrewCommandRunning; }));
            },
            u"Tamamlandı: "_s},
        {"successful move", TruneLanguage::en,
            [&] {
                ASSERT_TRUE(TreeRemoval::removeTree(trash));
                ASSERT_TRUE(inspect(u"Lumen"_s));
                moveInspectedLeftovers();
            },
            u"Safely moved "_s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.outcome + (" (" + test.language.rawValue().toStdString() + ")"));
        model->setLanguage(test.language);
        settle();
        takeAnnouncements();
        toasts.clear();
        test.act();
        ASSERT_TRUE(waitUntil([&] { return !toasts.shown().empty(); }));
        settle();
        QStringList shown;
        for (const ToastLog::Toast& toast : toasts.shown())
            shown.append(toast.message);
        EXPECT_TRUE(shown.front().contains(test.inFirstToast)) << shown.front().toStdString();
        EXPECT_EQ(takeAnnouncements(), shown);
    }
}

// A bundle trashed by hand raises the banner, which reads out what was found; a second one while
// the banner shows replaces the message and is read out too; the language switch is not news. The
// toast that shows the same news meanwhile is not read out: the news is heard once.
TEST_F(OutcomeAnnouncementTest, TheTrashBannerAnnouncesEachNewAlertOnce)
{
    const QString lumen = makeAppWithLeftovers(u"Lumen"_s, u"com.example.lumen"_s);
    const QString prism = makeAppWithLeftovers(u"Prism"_s, u"com.example.prism"_s);
    openStudio();
    settle();
    const TrashLeftoverBanner& banner = *view->trashBanner();
    ToastLog toasts(*model);
    takeAnnouncements();

    // The toast of the alert shows, and reads as what it shows without being news of its own.
    const auto expectQuietToast = [&](const QString& appName) {
        ASSERT_EQ(toasts.shown().size(), 1u);
        const QString message = toasts.shown().front().message;
        EXPECT_TRUE(message.startsWith(appName)) << message.toStdString();
        ASSERT_NE(view->toast(), nullptr);
        EXPECT_TRUE(view->toast()->isVisible());
        EXPECT_EQ(view->toast()->message(), message);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(view->toast());
        EXPECT_NE(read->role(), QAccessible::Notification);
        EXPECT_EQ(read->text(QAccessible::Name), message);
        toasts.clear();
    };
    model->setLanguage(TruneLanguage::tr);
    ASSERT_TRUE(TruneTrash::trashItem(lumen).has_value());
    ASSERT_TRUE(waitUntil([&] { return model->state().trashAlerts.size() == 1; }));
    settle();
    ASSERT_TRUE(banner.isVisible());
    EXPECT_TRUE(banner.message().startsWith(u"'Lumen' Çöp Sepetine taşındı"_s)) << banner.message().toStdString();
    EXPECT_EQ(takeAnnouncements(), QStringList{banner.message()});
    expectQuietToast(u"Lumen"_s);

    ASSERT_TRUE(TruneTrash::trashItem(prism).has_value());
    ASSERT_TRUE(waitUntil([&] { return model->state().trashAlerts.size() == 2; }));
    settle();
    EXPECT_TRUE(banner.message().startsWith(u"'Prism' Çöp Sepetine taşındı"_s)) << banner.message().toStdString();
    EXPECT_EQ(takeAnnouncements(), QStringList{banner.message()});
    expectQuietToast(u"Prism"_s);
    saveScreenshot(*view, u"trash-alert-banner-and-toast-tr"_s);

    model->setLanguage(TruneLanguage::en);
    settle();
    EXPECT_TRUE(banner.message().startsWith(u"'Prism' was moved to Trash"_s));
    EXPECT_EQ(takeAnnouncements(), QStringList());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<TrashLeftoverBanner*>(&banner))->text(QAccessible::Name),
        banner.message());
}

class OutcomeAnnouncementOverTheBusTest : public OutcomeStudioTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the studio is built";
        ASSERT_TRUE(listener.start()) << "the registry takes the subscription";
    }

    // The notifications that started showing, as "<name>".
    QStringList notificationsShown()
    {
        QStringList names;
        for (const BusListener::Shown& shown : listener.take())
            if (shown.role == u"notification"_s)
                names.append(shown.name);
        return names;
    }

    BusListener listener;
};

// From outside the program, as a screen reader hears it: after a refused move and after a
// finished brew command, a notification starts showing that reads the toast's text.
TEST_F(OutcomeAnnouncementOverTheBusTest, TheToastsTextReachesTheScreenReader)
{
    openStudioWithSamples();
    ASSERT_TRUE(inspect(u"Lumen"_s));
    const QString trash = breakTheTrash();
    ToastLog toasts(*model);
    model->setLanguage(TruneLanguage::tr);
    settle();
    notificationsShown();

    model->trashSelectedLeftovers();
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown().empty(); }));
    ASSERT_TRUE(waitForStudioWork());
    settle();
    QStringList heard;
    ASSERT_TRUE(waitUntil([&] {
        heard += notificationsShown();
        return heard.contains(toasts.shown().front().message);
    })) << heard.join(u'\n').toStdString();
    EXPECT_TRUE(toasts.shown().front().message.contains(u"Çöp Sepeti ("_s + trash));

    toasts.clear();
    model->runBrewUpdateMetadata();
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown().empty(); }));
    heard.clear();
    ASSERT_TRUE(waitUntil([&] {
        heard += notificationsShown();
        return heard.contains(toasts.shown().front().message);
    })) << heard.join(u'\n').toStdString();
    EXPECT_TRUE(toasts.shown().front().message.startsWith(u"Tamamlandı: "_s));
}

// A screen reader that comes to a toast late, once it has slid out (as on a busy machine), still
// reads its text from the notification that started showing, in either language.
TEST_F(OutcomeAnnouncementOverTheBusTest, AToastReadLateStillCarriesItsText)
{
    openStudioWithSamples();
    ToastLog toasts(*model);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        settle();
        listener.takeHeard();
        toasts.clear();
        model->runBrewUpdateMetadata();
        ASSERT_TRUE(waitUntil([&] { return !toasts.shown().empty(); }));
        ASSERT_TRUE(waitForStudioWork());
        settle();
        const std::vector<BusListener::Heard> unread = listener.takeHeard();
        letTimePass(std::chrono::seconds(5));
        ASSERT_TRUE(waitUntil([&] { return view->toast() == nullptr; }));
        settle();
        QStringList heard;
        for (const BusListener::Heard& event : unread) {
            if (!BusListener::startsShowing(event))
                continue;
            const BusListener::Shown shown = listener.read(event);
            if (shown.role == u"notification"_s)
                heard.append(shown.name);
        }
        EXPECT_TRUE(heard.contains(toasts.shown().front().message)) << heard.join(u'\n').toStdString();
    }
}

#include "OutcomeAnnouncementX11Test.moc"

// From outside the program, an app trashed by hand is heard once: the banner's news, while its
// toast shows without being read out.
TEST_F(OutcomeAnnouncementOverTheBusTest, AnAppTrashedByHandIsHeardOnce)
{
    const QString lumen = makeAppWithLeftovers(u"Lumen"_s, u"com.example.lumen"_s);
    openStudio();
    settle();
    ToastLog toasts(*model);
    notificationsShown();

    ASSERT_TRUE(TruneTrash::trashItem(lumen).has_value());
    ASSERT_TRUE(waitUntil([&] { return model->state().trashAlerts.size() == 1 && !toasts.shown().empty(); }));
    ASSERT_TRUE(waitForStudioWork());
    settle();
    EXPECT_EQ(notificationsShown(), QStringList{view->trashBanner()->message()});
    ASSERT_NE(view->toast(), nullptr);
    EXPECT_EQ(view->toast()->message(), toasts.shown().front().message);
    saveScreenshot(*view, u"trash-alert-banner-and-toast-en"_s);
}

// A screen reader that hears everything, as one subscribes to all events of objects and of focus.
class OutcomeAmidEventsTest : public OutcomeStudioTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QAccessible::isActive(); }))
            << "accessibility is on before the studio is built";
        ASSERT_TRUE(listener.start({u"object:"_s, u"focus:"_s, u"window:"_s})) << "the registry takes the subscription";
    }

    // Where in `heard` the notification that reads `message` starts showing; none when it does not.
    std::optional<size_t> announcement(const std::vector<BusListener::Heard>& heard, const QString& message)
    {
        for (size_t index = 0; index < heard.size(); ++index) {
            if (!BusListener::startsShowing(heard[index]))
                continue;
            const BusListener::Shown shown = listener.read(heard[index]);
            if (shown.role == u"notification"_s && shown.name == message)
                return index;
        }
        return std::nullopt;
    }

    BusListener listener;
};

// The end of a brew command pressed by keyboard changes much on the screen at once: its buttons
// usable again, the banner's offer, the console's title. Its outcome is read out after those
// changes rather than before them, since a screen reader that falls behind a burst of events
// drops the older ones; the burst stays well short of the fifty a reader keeps, and the focus,
// which stays on the button, sends none.
TEST_F(OutcomeAmidEventsTest, AFinishedBrewCommandIsAnnouncedAfterTheScreenHasFollowed)
{
    openStudioWithSamples();
    model->setSelectedTab(UpdateStudioTab::homebrew);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    settle();
    ToastLog toasts(*model);
    for (const TruneLanguage language : {TruneLanguage::en, TruneLanguage::tr}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        model->setLanguage(language);
        const QString gate = u"over-"_s + language.rawValue();
        brew.fake.respond({u"update"_s}, {.stdoutPieces = {"Already up-to-date.\n"}, .gate = gate});
        toasts.clear();
        QWidget* update = findNamed<QWidget>(*view, u"homebrewUpdateButton"_s);
        const QString updateName = QAccessible::queryAccessibleInterface(update)->text(QAccessible::Name);
        update->setFocus(Qt::TabFocusReason);
        QTest::keyClick(update, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return model->state().isBrewCommandRunning; }));
        settle();
        listener.takeHeard();

        brew.fake.release(gate);
        ASSERT_TRUE(waitUntil([&] { return !toasts.shown().empty() && !model->state().isBrewCommandRunning; }));
        ASSERT_TRUE(waitForStudioWork());
        settle();
        const std::vector<BusListener::Heard> heard = listener.takeHeard();
        const std::optional<size_t> at = announcement(heard, toasts.shown().front().message);
        ASSERT_TRUE(at.has_value());
        const auto usableAgain = std::ranges::find_if(heard, [&](const BusListener::Heard& event) {
            return event.kind == u"sensitive"_s && event.detail == 1 && listener.read(event).name == updateName;
        });
        ASSERT_NE(usableAgain, heard.end());
        const auto before = static_cast<size_t>(usableAgain - heard.begin());
        EXPECT_LT(before, *at) << "the button is usable again before the outcome is read out";
        EXPECT_LT(*at, 50u) << *at << " events come first";
        EXPECT_EQ(std::ranges::count(heard, u"Focus"_s, &BusListener::Heard::family), 0);
        EXPECT_EQ(QApplication::focusWidget(), update);
    }
}

// Heard from outside: a refresh that finds the same apps and packages a minute after the last one
// renames nothing on the screen but the check button, busy while it runs, and the time of the last
// check where the Apps tab shows it.
TEST_F(OutcomeAmidEventsTest, ARefreshWithTheSameDataRenamesNothingElse)
{
    openStudioWithSamples();
    for (const UpdateStudioTab tab :
        {UpdateStudioTab::updates, UpdateStudioTab::homebrew, UpdateStudioTab::uninstaller}) {
        SCOPED_TRACE(rawValue(tab).toStdString());
        model->setSelectedTab(tab);
        settle();
        listener.takeHeard();
        letTimePass(std::chrono::minutes(1));
        model->refreshAllAndCheckUpdates();
        ASSERT_TRUE(waitUntil([&] { return !model->state().isCheckingUpdates; }));
        ASSERT_TRUE(waitForStudioWork());
        settle();
        QStringList renamed;
        for (const BusListener::Heard& event : listener.takeHeard()) {
            if (event.kind == u"accessible-name"_s)
                renamed.append(listener.read(event).name);
        }
        renamed.removeDuplicates();
        QStringList expected{u"Check Updates"_s};
        if (tab == UpdateStudioTab::updates)
            expected.append(findNamed<QLabel>(*view, u"lastCheckLabel"_s)->text());
        renamed.sort();
        expected.sort();
        EXPECT_EQ(renamed, expected);
    }
}
