#include "app/views/shell/TrashLeftoverBanner.h"
#include "kit/platform/TruneTrash.h"
#include "kit/ui/TruneToastBanner.h"
#include "tests/app/ToastLog.h"
#include "tests/app/views/shell/StudioWithSamplesFixture.h"
#include "tests/support/TreeRemoval.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

#include <algorithm>
#include <functional>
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

// A screen reader's ear on the accessibility bus: it asks the registry for the events of objects
// that start showing, as a screen reader does, and reads the role and name of each such object
// from the program over the bus.
class ShowingListener final : public QObject {
    Q_OBJECT

public:
    struct Shown {
        QString role;
        QString name;
    };

    bool start()
    {
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
        if (!address.isValid())
            return false;
        m_bus = QDBusConnection::connectToBus(address.value(), u"showingListener"_s);
        if (!m_bus.isConnected()
            || !m_bus.connect(QString(), QString(), u"org.a11y.atspi.Event.Object"_s, u"StateChanged"_s, this,
                SLOT(receive(QDBusMessage))))
            return false;
        QDBusMessage subscribe = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s,
            u"/org/a11y/atspi/registry"_s, u"org.a11y.atspi.Registry"_s, u"RegisterEvent"_s);
        subscribe << u"Object:StateChanged:showing"_s;
        return m_bus.call(subscribe).type() == QDBusMessage::ReplyMessage;
    }

    ~ShowingListener() override { QDBusConnection::disconnectFromBus(u"showingListener"_s); }

    // The objects that started showing since the last call, read as they are now.
    std::vector<Shown> take()
    {
        std::vector<Shown> shown;
        for (const auto& [sender, path] : std::exchange(m_started, {}))
            shown.push_back({ask(sender, path, u"GetRoleName"_s), property(sender, path, u"Name"_s)});
        return shown;
    }

private slots:
    void receive(const QDBusMessage& signal)
    {
        const QVariantList arguments = signal.arguments();
        if (arguments.size() >= 2 && arguments.at(0).toString() == u"showing"_s && arguments.at(1).toInt() == 1)
            m_started.emplace_back(signal.service(), signal.path());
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
    std::vector<std::pair<QString, QString>> m_started;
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
// the banner shows replaces the message and is read out too; the language switch is not news.
TEST_F(OutcomeAnnouncementTest, TheTrashBannerAnnouncesEachNewAlert)
{
    const QString lumen = makeAppWithLeftovers(u"Lumen"_s, u"com.example.lumen"_s);
    const QString prism = makeAppWithLeftovers(u"Prism"_s, u"com.example.prism"_s);
    openStudio();
    settle();
    const TrashLeftoverBanner& banner = *view->trashBanner();
    takeAnnouncements();

    const auto bannerAnnouncements = [&] {
        QStringList fromBanner;
        const QString message = banner.message();
        for (const QString& said : takeAnnouncements())
            if (said == message)
                fromBanner.append(said);
        return fromBanner;
    };
    model->setLanguage(TruneLanguage::tr);
    ASSERT_TRUE(TruneTrash::trashItem(lumen).has_value());
    ASSERT_TRUE(waitUntil([&] { return model->state().trashAlerts.size() == 1; }));
    settle();
    ASSERT_TRUE(banner.isVisible());
    EXPECT_TRUE(banner.message().startsWith(u"'Lumen' Çöp Sepetine taşındı"_s)) << banner.message().toStdString();
    EXPECT_EQ(bannerAnnouncements(), QStringList{banner.message()});

    ASSERT_TRUE(TruneTrash::trashItem(prism).has_value());
    ASSERT_TRUE(waitUntil([&] { return model->state().trashAlerts.size() == 2; }));
    settle();
    EXPECT_TRUE(banner.message().startsWith(u"'Prism' Çöp Sepetine taşındı"_s)) << banner.message().toStdString();
    EXPECT_EQ(bannerAnnouncements(), QStringList{banner.message()});

    model->setLanguage(TruneLanguage::en);
    settle();
    EXPECT_TRUE(banner.message().startsWith(u"'Prism' was moved to Trash"_s));
    EXPECT_EQ(bannerAnnouncements(), QStringList());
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
        for (const ShowingListener::Shown& shown : listener.take())
            if (shown.role == u"notification"_s)
                names.append(shown.name);
        return names;
    }

    ShowingListener listener;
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

#include "OutcomeAnnouncementX11Test.moc"
