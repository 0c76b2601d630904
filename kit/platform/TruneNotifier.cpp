#include "kit/platform/TruneNotifier.h"

TruneNotifier& TruneNotifier::instance()
{
    static TruneNotifier notifier;
    return notifier;
}

void TruneNotifier::post(const QString& name, const QVariantMap& userInfo)
{
    emit posted(name, userInfo);
}

// Compiled here rather than with the whole library's meta-object code, so that a program
// linking this type does not pull in every other type of the library and what they link.
#include "moc_TruneNotifier.cpp"
