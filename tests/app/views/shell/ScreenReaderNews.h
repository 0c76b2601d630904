#pragma once

#include <QAccessible>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

// What a screen reader is told. It should be told only what changed: an event whose news the
// reader had already is a fault, and a burst of them can push an outcome's announcement out of
// its queue.

namespace studioaccessibility {

using namespace Qt::StringLiterals;

// What a screen reader last learnt of one object.
struct Known {
    QString name;
    QString description;
    bool shown = false;
    bool enabled = false;
};

// Follows what a screen reader learns from the events of one window and keeps those that told it
// nothing new, and what each event was about.
class NewsChecker {
public:
    explicit NewsChecker(QWidget& window)
    {
        for (QWidget* widget : window.findChildren<QWidget*>())
            m_known.emplace(widget, knownOf(*widget));
        checker = this;
        QAccessible::installUpdateHandler(&NewsChecker::hear);
    }

    ~NewsChecker()
    {
        QAccessible::installUpdateHandler(nullptr);
        checker = nullptr;
    }

    NewsChecker(const NewsChecker&) = delete;
    NewsChecker& operator=(const NewsChecker&) = delete;

    // "<event> <class>/<object name> \"<name>\"" for each event without news since the last call.
    QStringList takeStale() { return std::exchange(m_stale, {}); }

    // The same for every event heard so far about a widget that is now inside `area`.
    QStringList heardWithin(const QWidget& area) const
    {
        QStringList within;
        for (const auto& [widget, description] : m_heard) {
            if (widget && area.isAncestorOf(widget))
                within.append(description);
        }
        return within;
    }

private:
    static Known knownOf(QWidget& widget)
    {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&widget);
        return {read ? read->text(QAccessible::Name) : QString(),
            read ? read->text(QAccessible::Description) : QString(), widget.isVisible(), widget.isEnabled()};
    }

    static void hear(QAccessibleEvent* event)
    {
        if (checker)
            checker->judge(*event);
    }

    void judge(QAccessibleEvent& event)
    {
        auto* widget = qobject_cast<QWidget*>(event.object());
        if (!widget)
            return;
        const Known now = knownOf(*widget);
        m_heard.emplace_back(widget, describe(event, *widget, now));
        const auto earlier = m_known.find(widget);
        if (earlier != m_known.end() && !bringsNews(event, earlier->second, now))
            m_stale.append(m_heard.back().second);
        m_known[widget] = now;
    }

    static bool bringsNews(QAccessibleEvent& event, const Known& before, const Known& now)
    {
        switch (event.type()) {
        case QAccessible::NameChanged:
            return now.name != before.name;
        case QAccessible::DescriptionChanged:
            return now.description != before.description;
        case QAccessible::ObjectShow:
            return !before.shown;
        case QAccessible::ObjectHide:
            return before.shown;
        case QAccessible::StateChanged:
            return !static_cast<QAccessibleStateChangeEvent&>(event).changedStates().disabled
                || now.enabled != before.enabled;
        default:
            return true;
        }
    }

    static QString describe(const QAccessibleEvent& event, const QWidget& widget, const Known& now)
    {
        return u"event 0x%1 %2/%3 \"%4\""_s.arg(QString::number(int(event.type()), 16),
            QString::fromLatin1(widget.metaObject()->className()), widget.objectName(), now.name);
    }

    static inline NewsChecker* checker = nullptr;
    std::map<QPointer<QWidget>, Known> m_known;
    QStringList m_stale;
    std::vector<std::pair<QPointer<QWidget>, QString>> m_heard;
};

} // namespace studioaccessibility
